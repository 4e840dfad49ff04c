// The factory presets in the LV2 bundle, loaded as lilv-based hosts load them: the framework's LV2
// host layer offers an LV2's presets as programs and applies one with lilv. Each sets the five
// parameters the matching .vstpreset sets, and sounds as that .vstpreset in the VST3, sample for
// sample.

#include "HostedPlugin.h"
#include "SessionState.h"

#include <PluginHost.h>
#include <presets/FactoryPresets.h>
#include <gtest/gtest.h>

#include <optional>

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

// What the plug-in holds, as its own state says (a host's controls may show other values until the
// host moves them), in plain units: E, M, I, O, S.
Values heldValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto processorState = SessionState::lv2ProcessorState (hostState);
    juce::MemoryInputStream stream (processorState, false);
    const auto tree = juce::ValueTree::readFromStream (stream);

    Values values {};
    const char* ids[] { "preampEnabled", "mix", "input", "output", "scale" };
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float> ((double) tree.getChildWithProperty ("id", ids[i]).getProperty ("value", -1.0));
    return values;
}

// A preset file as a host reads it (lilv parses the Turtle, sets the ports it names and hands its
// state to the plug-in): damaged, for another plug-in or holding values out of range, it loads what
// it can, clamped to each parameter's range, or changes nothing. The rows that damage the state
// leave the port values out, so that what the plug-in then holds comes from the state alone.
TEST (Lv2Presets, DamagedOrForeignPresetFilesLoadWhatTheyCanOrNothing)
{
    const auto bundle = juce::File (PluginHost::builtBundlePath (Format::lv2));
    const auto preset = bundle.getChildFile ("preset-broadcast-presence.ttl").loadFileAsString();
    ASSERT_TRUE (preset.contains ("StateString"));
    const auto ports = preset.indexOf ("\tlv2:port ["), state = preset.indexOf ("\tstate:state");
    ASSERT_TRUE (ports > 0 && state > ports);
    const auto stateOnly = preset.replaceSection (ports, state - ports, {});
    const auto stateText = preset.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);

    // The file without port values, with the state text of a tree holding the given entry.
    const auto withState = [&] (const juce::ValueTree& tree) {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stateOnly.replace (stateText, stream.getMemoryBlock().toBase64Encoding());
    };
    const auto tree = [] (const char* type, const char* id, double value) {
        juce::ValueTree t (type);
        t.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
        return t;
    };

    struct Case
    {
        const char* name;
        juce::String turtle;
        std::optional<float> loadsMix; // none: every value stays as it was
    };

    const Case cases[] {
        { "the bundle's file", preset, 1.5f },
        { "the bundle's file without its port values", stateOnly, 1.5f },
        { "cut before its port values and state", preset.substring (0, ports), std::nullopt },
        { "cut in the middle of its state", stateOnly.substring (0, stateOnly.indexOf (stateText) + stateText.length() / 2), std::nullopt },
        { "not Turtle at all", "\x01\x02 this is not a preset", std::nullopt },
        { "its state under a key the plug-in does not know", stateOnly.replace (":StateString>", ":OtherKey>"), std::nullopt },
        { "a state of another plug-in", withState (tree ("OtherPlugin", "gain", 0.5)), std::nullopt },
        { "mix beyond its range", withState (tree ("X", "mix", 12.0)), 4.0f },
        { "mix below its range", withState (tree ("X", "mix", -3.0)), 0.0f },
        { "bytes that are not UTF-8 in its state text", stateOnly.replace (stateText, "202.\xc3\x28garbage"), std::nullopt },
        { "a state text with no size", stateOnly.replace (stateText, "no size, no dot"), std::nullopt },
        { "a state text of zero bytes", stateOnly.replace (stateText, "0."), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lv2 = loadPlugin (Format::lv2);
        ASSERT_NE (lv2, nullptr);
        const Values start { 0.0f, 1.0f, 3.0f, 5.0f, 1.0f };
        setValues (*lv2, start);
        exchangeWithPlugin (*lv2);
        const auto before = heldValues (*lv2);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_NEAR (before[i], start[i], 1.0e-5f) << parameterNames[i];

        const auto bytes = c.turtle.toStdString();
        lv2->setStateInformation (bytes.data(), (int) bytes.size());
        exchangeWithPlugin (*lv2);
        const auto after = heldValues (*lv2);

        EXPECT_NEAR (after[1], c.loadsMix.value_or (before[1]), 1.0e-5f);
        if (! c.loadsMix.has_value())
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_NEAR (after[i], before[i], 1.0e-5f) << parameterNames[i];

        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (after[i])) << parameterNames[i];
            EXPECT_GE (after[i], 0.0f) << parameterNames[i];
        }
    }
}
