// Writes the factory presets as VST3 preset files, each from the built plug-in itself: load the
// bundle through the framework's host layer, set the knobs, let one block deliver them to the
// processor, and save what the plug-in's component and controller give.
//
//   qrv_make_presets <folder> [bundle]

#include <presets/FactoryPresets.h>
#include "HostedProcessor.h"

#include <PluginHost.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: qrv_make_presets <folder> [bundle]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::String bundle = argc > 2 ? juce::String (argv[2]) : PluginHost::builtBundlePath();
    folder.createDirectory();

    for (const auto& preset : factoryPresets)
    {
        juce::String error;
        auto plugin = PluginHost::load (bundle, 48000.0, 64, error);
        const KnobSettings knobs { preset.tube, preset.eq, preset.inputDb, preset.outputDb };
        if (plugin == nullptr || ! applyKnobs (*plugin, knobs, error))
        {
            std::cerr << "qrv_make_presets: " << error << "\n";
            return 1;
        }

        // The host layer hands parameter changes to the processor with the next block.
        plugin->prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (silence, midi);
        plugin->releaseResources();

        const auto data = PluginHost::savePresetFile (*plugin);
        const auto file = folder.getChildFile (juce::String (preset.name) + ".vstpreset");
        if (data.isEmpty() || ! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::cerr << "qrv_make_presets: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << ": " << describe (readKnobs (*plugin)) << "\n";
    }
    return 0;
}
