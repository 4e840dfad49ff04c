// Adds the factory presets to a built LV2 bundle (a build step after the framework writes its
// manifest): one Turtle file per preset, listed in the manifest.
//
//   qrv_lv2_presets <bundle folder> <plug-in URI>

#include <presets/Lv2Presets.h>

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: qrv_lv2_presets <bundle folder> <plug-in URI>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    juce::String error;
    if (! Lv2Presets::writeFactoryPresets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), argv[2], error))
    {
        std::cerr << "qrv_lv2_presets: " << error << "\n";
        return 1;
    }
    return 0;
}
