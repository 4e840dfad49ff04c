// The standalone app: the framework's standalone window and audio-device holder around the same
// processor and editor as the plug-ins, with an application class of our own so that the app
//  - tells the user, in a notice and in the window title, when no audio device is open (no sound
//    card, no JACK server, a device another program holds), and keeps running;
//  - on Linux, quits cleanly on SIGTERM and SIGINT as on its close button (QuitOnSignal), and
//    keeps its settings where Linux programs keep theirs, $XDG_CONFIG_HOME/qrv-vocal-preamp/.

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/detail/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "PresetMenu.h"

#if JUCE_LINUX || JUCE_BSD
 #include "QuitOnSignal.h"
#endif

#include <iostream>

namespace
{
constexpr auto programName = "qrv-vocal-preamp";

#if JUCE_LINUX || JUCE_BSD
juce::File settingsFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                              : juce::File ("~/.config");
    return base.getChildFile (programName);
}
#endif

void say (const juce::String& message)
{
    std::cerr << programName << ": " << message << std::endl;
}

juce::String describe (juce::AudioIODevice& device)
{
    return device.getTypeName() + " \"" + device.getName() + "\", "
         + juce::String (device.getCurrentSampleRate(), 0) + " Hz, "
         + juce::String (device.getCurrentBufferSizeSamples()) + " samples";
}

// The holder keeps the device manager's answer to itself when it opens the device; asking once
// more, for the device it has chosen or else the current type's default one, gives the reason it
// failed. Empty when that second try opens it after all.
juce::String reasonNoDeviceIsOpen (juce::AudioDeviceManager& devices)
{
    auto setup = devices.getAudioDeviceSetup();

    if (auto* type = devices.getCurrentDeviceTypeObject();
        type != nullptr && setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
    {
        setup.inputDeviceName = type->getDeviceNames (true)[type->getDefaultDeviceIndex (true)];
        setup.outputDeviceName = type->getDeviceNames (false)[type->getDefaultDeviceIndex (false)];
    }

    if (setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
        return "No audio device was found: there is no sound card, and no JACK server is running.";

    const auto error = devices.setAudioDeviceSetup (setup, false);

    if (devices.getCurrentAudioDevice() != nullptr)
        return {};

    const auto device = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName;
    return "The audio device \"" + device + "\" could not be opened (is another program using it?): "
         + (error.isNotEmpty() ? error : juce::String ("no reason given")) + ".";
}

//==============================================================================
// The framework's window, whose Options menu also offers the presets.
class AppWindow final : public juce::StandaloneFilterWindow
{
public:
    AppWindow (const juce::String& title, juce::Colour background, std::unique_ptr<juce::StandalonePluginHolder> holder)
        : juce::StandaloneFilterWindow (title, background, std::move (holder)),
          presets ([this] { return pluginHolder->processor.get(); }, say)
    {
    }

private:
    // The framework's four items keep their IDs (1 to 4); the presets follow.
    static constexpr int firstPresetItem = 100;

    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Audio/MIDI Settings...");
        menu.addSeparator();
        menu.addItem (2, "Save current state...");
        menu.addItem (3, "Load a saved state...");
        menu.addSeparator();
        menu.addItem (4, "Reset to default state");
        presets.addTo (menu, firstPresetItem);

        menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer<AppWindow> (this)] (int result) {
            if (safeThis == nullptr || result == 0)
                return;
            if (! safeThis->presets.handle (result, safeThis.getComponent()))
                safeThis->handleMenuResult (result);
        });
    }

    PresetMenu presets;
};

//==============================================================================
class StandaloneApp final : public juce::JUCEApplication,
                            private juce::ChangeListener
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
       #if JUCE_LINUX || JUCE_BSD
        options.applicationName = "settings";
        options.filenameSuffix = ".xml";
        options.folderName = settingsFolder().getFullPathName();
       #else
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override    { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            say ("no display to open a window on (is DISPLAY set?)");
            setApplicationReturnValue (1);
            quit();
            return;
        }

       #if JUCE_LINUX || JUCE_BSD
        quitOnSignal = std::make_unique<QuitOnSignal> ([this] { systemRequestedQuit(); });
       #endif

        // No preferred device: the holder opens the one saved in the settings, else the first
        // type that has devices (ALSA, then JACK). Stereo in and out, the processor's default.
        window = std::make_unique<AppWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false));
        window->setVisible (true);

        auto& devices = window->getDeviceManager();

        if (devices.getCurrentAudioDevice() == nullptr)
        {
            const auto reason = reasonNoDeviceIsOpen (devices);

            if (reason.isNotEmpty())
                showNoDeviceNotice (reason);
        }

        showDeviceStatus();
        devices.addChangeListener (this);
    }

    void shutdown() override
    {
        if (window != nullptr)
            window->getDeviceManager().removeChangeListener (this);

        window = nullptr;
        appProperties.saveIfNeeded();
       #if JUCE_LINUX || JUCE_BSD
        quitOnSignal = nullptr;
       #endif
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // An open dialog (the notice, the settings) is dismissed first; quitting follows once it
        // has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        showDeviceStatus();
    }

    void showDeviceStatus()
    {
        auto* device = window->getDeviceManager().getCurrentAudioDevice();
        const auto status = device != nullptr ? "audio device: " + describe (*device)
                                              : juce::String ("no audio device is open");

        if (status == lastStatus)
            return;

        lastStatus = status;
        say (status);
        window->setName (device != nullptr ? getApplicationName()
                                           : getApplicationName() + " (no audio device open)");
    }

    void showNoDeviceNotice (const juce::String& reason)
    {
        say ("no audio device is open: " + reason);

        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                           .withTitle ("No audio device is open")
                           .withMessage (reason + "\n\nThe preamp keeps running without sound. Choose an input "
                                                  "and an output in Options > Audio/MIDI Settings.")
                           .withButton ("Audio/MIDI Settings...")
                           .withButton ("OK")
                           .withAssociatedComponent (window.get());

        juce::AlertWindow::showAsync (options, [safeWindow = juce::Component::SafePointer (window.get())] (int button)
        {
            if (button == 1 && safeWindow != nullptr)
                safeWindow->pluginHolder->showAudioSettingsDialog();
        });
    }

    juce::ApplicationProperties appProperties;
   #if JUCE_LINUX || JUCE_BSD
    std::unique_ptr<QuitOnSignal> quitOnSignal;
   #endif
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    juce::String lastStatus;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
