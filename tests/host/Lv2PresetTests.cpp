// The factory presets in the LV2 bundle, loaded as lilv-based hosts load them: the framework's LV2
// host layer offers an LV2's presets as programs and applies one with lilv. Each sets the five
// parameters the matching .vstpreset sets, and sounds as that .vstpreset in the VST3, sample for
// sample.

#include "HostedPlugin.h"

#include <PluginHost.h>
#include <presets/FactoryPresets.h>
#include <gtest/gtest.h>

namespace
{
using namespace HostedPlugin;
using PluginHost::Format;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format)
{
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath (format), 48000.0, 512, error, format);
    if (plugin == nullptr)
        ADD_FAILURE() << error;
    return plugin;
}

int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

TEST (Lv2Presets, TheHostOffersDefaultAndTheFourFactoryPresets)
{
    auto lv2 = loadPlugin (Format::lv2);
    ASSERT_NE (lv2, nullptr);
    ASSERT_EQ (lv2->getNumPrograms(), 1 + (int) factoryPresets.size());
    EXPECT_GE (programNamed (*lv2, "Default"), 0);
    for (const auto& preset : factoryPresets)
        EXPECT_GE (programNamed (*lv2, preset.name), 0) << preset.name;
}

TEST (Lv2Presets, EachSetsItsValuesAndSoundsAsTheVst3Preset)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        auto lv2 = loadPlugin (Format::lv2);
        auto vst3 = loadPlugin (Format::vst3);
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);

        // Every parameter starts away from the preset's value, so that the preset has to set it.
        const Values away { preset.tube ? 0.0f : 1.0f, 3.9f, 9.0f, 9.0f, 1.0f };
        setValues (*lv2, away);
        exchangeWithPlugin (*lv2);
        ASSERT_NEAR (valuesOf (*lv2)[2], away[2], 1.0e-5f);

        const auto program = programNamed (*lv2, preset.name);
        ASSERT_GE (program, 0);
        lv2->setCurrentProgram (program);
        exchangeWithPlugin (*lv2);

        const Values expected { preset.tube ? 1.0f : 0.0f, preset.eq, preset.inputDb, preset.outputDb, 0.65f };
        const auto values = valuesOf (*lv2);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], expected[i], 1.0e-5f) << parameterNames[i];

        juce::MemoryBlock file;
        ASSERT_TRUE (juce::File (QRV_PRESET_DIR).getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (file));
        ASSERT_TRUE (PluginHost::loadPresetFile (*vst3, file));
        exchangeWithPlugin (*vst3);

        const auto fromLv2 = renderTestSignal (*lv2);
        const auto fromVst3 = renderTestSignal (*vst3);
        ASSERT_EQ (fromLv2.getNumSamples(), fromVst3.getNumSamples());
        EXPECT_GT (fromVst3.getMagnitude (0, fromVst3.getNumSamples()), 0.05f);

        int differing = 0;
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < fromVst3.getNumSamples(); ++n)
                differing += fromLv2.getSample (channel, n) != fromVst3.getSample (channel, n) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}
} // namespace
