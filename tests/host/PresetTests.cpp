// The factory preset files, loaded into the built bundle through the framework's host layer as a
// DAW's preset browser loads them: each sets the knobs its table row says.

#include <presets/FactoryPresets.h>
#include <ParameterIDs.h>
#include <PluginHost.h>
#include <gtest/gtest.h>

namespace
{
float normalised (juce::AudioPluginInstance& plugin, const char* hostName)
{
    auto* parameter = PluginHost::findParameterByName (plugin, hostName);
    EXPECT_NE (parameter, nullptr) << hostName;
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

// Maps a plain value linearly onto 0..1 over the range's start and end, with no clamping; for
// example, with start 0 and end 4, a plain 2.3 gives 0.575.
float toNormalised (const ParameterTable::Stepped& range, float plain)
{
    return (plain - range.start) / (range.end - range.start);
}
} // namespace

TEST (FactoryPresets, EachFileSetsItsKnobsInTheBundle)
{
    const juce::File folder (QRV_PRESET_DIR);
    // The folder must hold exactly one .vstpreset file per table row, so a stray or missing file
    // fails even when every row loads.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), (int) factoryPresets.size());

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        juce::MemoryBlock data;
        ASSERT_TRUE (folder.getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (data));

        // Every knob starts away from the preset's value, so that the preset has to set it.
        juce::String error;
        // A fresh plug-in for each preset, so a value left by an earlier preset cannot pass for
        // this one's.
        auto plugin = PluginHost::load (PluginHost::builtBundlePath(), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        // The switch is set opposite to the preset: a row with tube true starts it at 0, and one
        // with tube false at 1.
        PluginHost::findParameterByName (*plugin, ParameterTable::preampEnabledHostName)->setValueNotifyingHost (preset.tube ? 0.0f : 1.0f);
        for (const char* name : { ParameterTable::mix.hostName, ParameterTable::input.hostName, ParameterTable::output.hostName })
            PluginHost::findParameterByName (*plugin, name)->setValueNotifyingHost (0.9f);
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        // One silent block runs before the preset loads, and the input knob must still read 0.9
        // afterwards.
        plugin->prepareToPlay (48000.0, 512);
        plugin->processBlock (block, midi);
        ASSERT_EQ (PluginHost::findParameterByName (*plugin, ParameterTable::input.hostName)->getValue(), 0.9f);

        ASSERT_TRUE (PluginHost::loadPresetFile (*plugin, data));
        EXPECT_EQ (normalised (*plugin, ParameterTable::preampEnabledHostName), preset.tube ? 1.0f : 0.0f);
        // The mix knob is checked against the row's eq value, converted through the mix range.
        EXPECT_NEAR (normalised (*plugin, ParameterTable::mix.hostName), toNormalised (ParameterTable::mix, preset.eq), 1.0e-6);
        EXPECT_NEAR (normalised (*plugin, ParameterTable::input.hostName), toNormalised (ParameterTable::input, preset.inputDb), 1.0e-6);
        EXPECT_NEAR (normalised (*plugin, ParameterTable::output.hostName), toNormalised (ParameterTable::output, preset.outputDb), 1.0e-6);
    }
}

TEST (FactoryPresets, AFileOfAnotherPluginOrDamagedIsRefused)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (juce::File (QRV_PRESET_DIR).getChildFile ("Gentle Warmth.vstpreset").loadFileAsData (data));
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    auto otherPlugin = data;
    // Flipping the lowest bit of byte 8 changes the stored class ID, so the file must be refused
    // as another plug-in's.
    static_cast<char*> (otherPlugin.getData())[8] ^= 1; // the class ID, as text
    EXPECT_FALSE (PluginHost::loadPresetFile (*plugin, otherPlugin));

    auto notAPreset = data;
    // With the first byte changed, the data must not load as a preset at all.
    static_cast<char*> (notAPreset.getData())[0] = 'X';
    EXPECT_FALSE (PluginHost::loadPresetFile (*plugin, notAPreset));
}
