// Opens the plug-in's editor in a real window on the current X display, the way a host would, so
// that scripts/screenshots.sh can photograph it:
//     qrv_editor_window [--scale 0.65|1.0] [--display-scale <factor>] [--click-tube] [--about]
//                       [--hold <seconds>]
// --display-scale does what a VST3 host on a high-density screen does through the framework's
// content-scale interface: the editor gets that scale factor and sits, enlarged, in a window of
// the physical size. Once everything is on screen it prints the windows' screen bounds and
// "ready", then stays up for the hold time (default 5 s) and quits.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "XlibSetup.h"

#include <iostream>

namespace
{
struct Options
{
    float scale = 0.65f, displayScale = 1.0f;
    bool clickTube = false, about = false;
    int holdMs = 5000;
};

Options parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--scale" && i + 1 < args.size())
            o.scale = args[++i].getFloatValue();
        else if (args[i] == "--display-scale" && i + 1 < args.size())
            o.displayScale = args[++i].getFloatValue();
        else if (args[i] == "--click-tube")
            o.clickTube = true;
        else if (args[i] == "--about")
            o.about = true;
        else if (args[i] == "--hold" && i + 1 < args.size())
            o.holdMs = args[++i].getIntValue() * 1000;
    }
    return o;
}

void printBounds (const char* what, juce::Rectangle<int> r)
{
    std::cout << what << " " << r.getX() << " " << r.getY() << " " << r.getWidth() << " " << r.getHeight() << std::endl;
}

// Everything happens on the message thread, a little after the window has been mapped.
class Session final : private juce::Timer
{
public:
    explicit Session (Options o) : options (o)
    {
        auto* scale = processor.apvts.getParameter (ParameterIDs::scale);
        scale->setValueNotifyingHost (scale->convertTo0to1 (options.scale));

        editor.reset (processor.createEditor());

        // Desktop windows take no transform: like a plug-in wrapper, a plain window holds the
        // editor, which the display scale enlarges.
        window.addAndMakeVisible (*editor);
        editor->setScaleFactor (options.displayScale);
        window.setSize (juce::roundToInt ((float) editor->getWidth() * options.displayScale),
                        juce::roundToInt ((float) editor->getHeight() * options.displayScale));
        window.setTopLeftPosition (20, 20);
        window.addToDesktop (0);
        window.setVisible (true);
        startTimer (800);
    }

    ~Session() override
    {
        window.removeAllChildren();
        editor.reset();
    }

private:
    void timerCallback() override
    {
        ++step;
        if (step == 1)
        {
            // Children in the editor's stacking order: tube button first, About fifth.
            if (options.clickTube)
                if (auto* tube = dynamic_cast<juce::Button*> (editor->getChildComponent (0)))
                    tube->triggerClick();

            if (options.about)
                if (auto* about = dynamic_cast<juce::Button*> (editor->getChildComponent (4)))
                    about->triggerClick();
            return;
        }

        if (step == 2)
        {
            printBounds ("editor", window.getScreenBounds());
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                {
                    printBounds ("about", dialog->getScreenBounds());
                    if (auto* content = dialog->getContentComponent())
                        printBounds ("about-content", content->getScreenBounds());
                }
            std::cout << "ready" << std::endl;
            startTimer (options.holdMs);
            return;
        }

        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    Options options;
    PreampAudioProcessor processor;
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int step = 0;
};
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("DISPLAY") == nullptr || ! prepareXlibForWindows())
    {
        std::cerr << "qrv_editor_window: needs an X display and libX11\n";
        return 1;
    }

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    juce::ScopedJuceInitialiser_GUI gui;
    {
        Session session (parse (args));
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    return 0;
}
