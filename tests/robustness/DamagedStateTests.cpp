// Damaged stored state built case by case, each shaped after a fault found or feared: what loads,
// what is refused, and that nothing damaged reaches a parameter.
#include "StateChecks.h"
#include "StoredStateSupport.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <functional>
#include <limits>

namespace
{
using namespace qrv::test;

//==============================================================================
// LV2 state text that the framework's layer does not write: damaged sizes, foreign text, a value
// of another type, and what an LV2 preset file may hold instead of its own state. Each either loads
// what it can read or leaves every value as it was; a negative size used to throw std::bad_alloc
// out of the plug-in into the host.

// The state text of a factory preset as the built bundle's preset file holds it.
std::string presetStateText (const char* presetFile)
{
    const auto bytes = readBytes (std::filesystem::path (builtLv2BundlePath()) / presetFile);
    const std::string turtle (bytes.begin(), bytes.end());
    const auto key = turtle.find (":StateString> \"");
    const auto open = key == std::string::npos ? key : turtle.find ('"', key);
    const auto close = open == std::string::npos ? open : turtle.find ('"', open + 1);
    return close == std::string::npos ? std::string() : turtle.substr (open + 1, close - open - 1);
}

// A processor state holding the given mix, or a tree of another plug-in's.
std::vector<uint8_t> stateWith (const char* rootType, const char* id, double value)
{
    juce::ValueTree tree (rootType);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return toBytes (stream);
}

TEST (DamagedLv2State, LoadsWhatItCanOrNothing)
{
    const auto middle = lv2StateText (processorBlobFor (seedSettings[1]));
    const auto text = [] (const std::string& s) { return std::vector<char> (s.begin(), s.end()); };
    const auto withZero = [] (const std::string& s) { return std::vector<char> (s.c_str(), s.c_str() + s.size() + 1); };
    auto withSize = [&] (const std::string& size) {
        const std::string original (middle.data());
        return text (size + original.substr (original.find ('.')));
    };
    const auto preset = presetStateText ("preset-broadcast-presence.ttl");
    ASSERT_FALSE (preset.empty());

    struct Case
    {
        const char* name;
        std::vector<char> value;
        const char* type;
        std::optional<float> loadsMix; // none: every value stays as it was
    };

    const Case cases[] {
        { "the product's own text", middle, LV2_ATOM__String, 2.3f },
        { "no terminating zero", { middle.begin(), middle.end() - 1 }, LV2_ATOM__String, 2.3f },
        { "a negative size", withSize ("-1"), LV2_ATOM__String, std::nullopt },
        { "a size beyond what the text holds", withSize ("2147483647"), LV2_ATOM__String, 2.3f },
        { "no size at all", text ("no dot, no size"), LV2_ATOM__String, std::nullopt },
        { "empty text", {}, LV2_ATOM__String, std::nullopt },
        { "bytes beyond ASCII", text ("\xff\xfe\x80.\xc3\x28\xe2\x82"), LV2_ATOM__String, std::nullopt },
        { "the right text as another type", middle, LV2_ATOM__Chunk, std::nullopt },
        { "a factory preset file's text", withZero (preset), LV2_ATOM__String, 1.5f },
        { "a preset's text cut in half loads the values before the cut", text (preset.substr (0, preset.size() / 2)), LV2_ATOM__String, 1.5f },
        { "a preset holding mix out of range", lv2StateText (stateWith ("X", ParameterIDs::mix, 12.0)), LV2_ATOM__String, 4.0f },
        { "a preset of another plug-in", lv2StateText (stateWith ("OtherPlugin", "gain", 0.5)), LV2_ATOM__String, std::nullopt },
    };

    // The same in a host that connects the atom ports and in one that leaves them unconnected.
    for (const auto atomPorts : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (atomPorts ? "" : ", atom ports unconnected"));
            auto setup = Lv2HostSetup::full (512);
            setup.atomIn = setup.atomOut = atomPorts;
            Lv2Instance plugin (builtLv2Module(), 48000.0, 512, setup);
            ASSERT_TRUE (plugin.isInstantiated());

            const std::vector<float> silence (64, 0.0f);
            plugin.setControl (ParameterIDs::mix, 1.0f);
            plugin.run (silence.data(), silence.data(), 64);
            const auto before = plugin.heldValues();

            plugin.restoreState (c.value, c.type);
            const auto after = plugin.heldValues();
            ASSERT_EQ (after.size(), 5u);
            EXPECT_NEAR (after.at (lv2ParameterUri (ParameterIDs::mix)), c.loadsMix.value_or (1.0f), 1.0e-5f);

            if (! c.loadsMix.has_value())
            {
                EXPECT_EQ (after, before);
            }

            const auto bytes = reinterpret_cast<const uint8_t*> (c.value.data());
            EXPECT_EQ (loadAndCheckLv2State (plugin, bytes, c.value.size()), "");
        }
}

//==============================================================================
// A stored value the parameter can't take. The processor starts at mix 1, input 3, output 5,
// scale 1 and loads a tree holding other values for all of them, with `stored` in place of one.
struct StoredValueCase
{
    const char* name;
    const char* id;
    juce::var stored;
    float expected;
};

TEST (DamagedStoredValues, NeverReachAParameter)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const StoredValueCase cases[] {
        { "NaN keeps mix", ParameterIDs::mix, nan, 1.0f },
        { "+inf keeps input", ParameterIDs::input, inf, 3.0f },
        { "-inf keeps output", ParameterIDs::output, -inf, 5.0f },
        { "NaN keeps the switch", ParameterIDs::preampEnabled, nan, 0.0f },
        { "the text nan keeps mix", ParameterIDs::mix, "nan", 1.0f },
        { "the text inf keeps scale", ParameterIDs::scale, "inf", 1.0f },
        { "beyond float clamps output", ParameterIDs::output, 1.0e300, 10.0f },
        { "beyond float clamps input", ParameterIDs::input, -1.0e300, 0.0f },
        { "just beyond float clamps scale down", ParameterIDs::scale, -1.0e39, 0.65f },
        { "a legal value still snaps", ParameterIDs::mix, 2.34, 2.3f },
        { "a text whose exponent overflows an int keeps output", ParameterIDs::output, "1e99999999999", 5.0f },
        { "a text whose negative exponent overflows an int is 0", ParameterIDs::input, "7e-99999999999", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreampAudioProcessor processor;
        processor.preampEnabledParameter->setValueNotifyingHost (0.0f);
        setPlain (processor, ParameterIDs::mix, 1.0f);
        setPlain (processor, ParameterIDs::input, 3.0f);
        setPlain (processor, ParameterIDs::output, 5.0f);
        setPlain (processor, ParameterIDs::scale, 1.0f);

        juce::ValueTree tree ("X");
        const std::pair<const char*, juce::var> others[] { { ParameterIDs::preampEnabled, 1.0 },
                                                           { ParameterIDs::mix, 0.5 },
                                                           { ParameterIDs::input, 7.0 },
                                                           { ParameterIDs::output, 2.0 },
                                                           { ParameterIDs::scale, 0.65 } };

        for (const auto& [id, value] : others)
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", juce::String (id) == c.id ? c.stored : value } }),
                              nullptr);

        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        processor.setStateInformation (stream.getData(), static_cast<int> (stream.getDataSize()));

        EXPECT_EQ (plain (processor, c.id), c.expected);

        for (const auto& [id, value] : others)
        {
            if (juce::String (id) != c.id)
            {
                EXPECT_EQ (plain (processor, id), static_cast<float> (value)) << id;
            }
        }
    }
}

//==============================================================================
// Bytes with a damaged count, built by hand: each used to keep the framework's reader busy for
// minutes or make it reserve gigabytes. The tree still replaces the state as far as it reads.
struct DamagedCountCase
{
    const char* name;
    std::function<void (juce::MemoryOutputStream&)> write;
};

void writeMixEntryHeader (juce::MemoryOutputStream& out)
{
    out.writeCompressedInt (0); // root properties
    out.writeCompressedInt (1); // root children
    out.writeString ("PARAM");
    out.writeCompressedInt (2);
    out.writeString ("id");
    juce::var (ParameterIDs::mix).writeToStream (out);
    out.writeString ("value");
}

// Loads a tree of type "X" whose rest the case writes, checks it, and returns the loaded state.
juce::ValueTree loadDamagedTreeX (const DamagedCountCase& c)
{
    juce::MemoryOutputStream out;
    out.writeString ("X");
    c.write (out);

    PreampAudioProcessor processor, reloaded;
    const auto bytes = toBytes (out);

    EXPECT_EQ (loadAndCheckProcessorState (processor, reloaded, bytes.data(), bytes.size()), "");
    EXPECT_EQ (processor.apvts.state.getType().toString(), "X");
    return processor.apvts.state;
}

TEST (DamagedCounts, EndWithTheData)
{
    constexpr int huge = std::numeric_limits<int>::max();
    constexpr juce::uint8 arrayMarker = 7, binaryMarker = 8;

    const DamagedCountCase cases[] {
        { "property count", [] (auto& out) { out.writeCompressedInt (huge); } },
        { "child count", [] (auto& out) { out.writeCompressedInt (0); out.writeCompressedInt (huge); } },
        { "array length", [] (auto& out) {
              writeMixEntryHeader (out);
              out.writeCompressedInt (6);
              out.writeByte (static_cast<char> (arrayMarker));
              out.writeCompressedInt (huge);
          } },
        { "binary size", [] (auto& out) {
              writeMixEntryHeader (out);
              out.writeCompressedInt (huge);
              out.writeByte (static_cast<char> (binaryMarker));
              out.writeInt (1234);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (loadDamagedTreeX (c).getNumChildren(), 5); // the read entries and the added ones
    }
}

//==============================================================================
// Damaged bytes that nest trees or arrays far deeper than any saved state does. Reading them
// recursively, or freeing what was read, used to overflow the stack.
TEST (DeepNesting, EndsBeforeTheStackDoes)
{
    constexpr int levels = 200000;
    constexpr juce::uint8 arrayMarker = 7;

    const DamagedCountCase cases[] {
        { "trees", [] (auto& out) {
              out.writeCompressedInt (0);

              for (int i = 0; i < levels; ++i)
              {
                  out.writeCompressedInt (1); // one child, holding one child, ...
                  out.writeString ("PARAM");
                  out.writeCompressedInt (0);
              }

              out.writeCompressedInt (0);
          } },
        { "arrays", [] (auto& out) {
              writeMixEntryHeader (out);

              for (int i = 0; i < levels; ++i)
              {
                  out.writeCompressedInt (2); // an array of one array of ...
                  out.writeByte (static_cast<char> (arrayMarker));
                  out.writeCompressedInt (1);
              }
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadDamagedTreeX (c);
    }
}

//==============================================================================
// The component's stored state with its trailer's size field damaged. The processor's part still
// loads; the bypass state, which can't be found, keeps its value.
TEST (DamagedTrailer, LoadsTheProcessorPartAndKeepsBypass)
{
    const auto processorBytes = processorBlobFor (seedSettings[1]);
    const auto stored = withPrivateTrailer (processorBytes, true);
    const auto sizeFieldOffset = stored.size() - std::strlen ("JUCEPrivateData") - sizeof (juce::uint64);
    const auto room = static_cast<juce::uint64> (sizeFieldOffset - sizeof (juce::uint64));

    const std::pair<const char*, juce::uint64> damagedSizes[] {
        { "all bits set", ~juce::uint64 {} },
        { "top bit set", juce::uint64 { 1 } << 63 },
        { "one more than fits", room + 1 },
        { "the whole blob", static_cast<juce::uint64> (stored.size()) },
        { "reaching back to the first byte", static_cast<juce::uint64> (sizeFieldOffset) },
    };

    PluginInstance plugin (builtModule());

    for (const auto& [name, size] : damagedSizes)
    {
        SCOPED_TRACE (name);
        const auto defaults = withPrivateTrailer (processorBlobFor (seedSettings[0]), false);
        ASSERT_TRUE (plugin.loadComponentState (asChars (defaults)));

        auto damaged = stored;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
        std::memcpy (damaged.data() + sizeFieldOffset, &littleEndian, sizeof (littleEndian));
        plugin.loadComponentState (asChars (damaged));

        const auto values = normalisedParameterValues (plugin);
        ASSERT_EQ (values.size(), 6u);
        EXPECT_NEAR (values[1], 2.3 / 4.0, 1.0e-6) << "mix";
        EXPECT_NEAR (values[2], 0.4, 1.0e-6) << "input";
        EXPECT_NEAR (values[3], 0.6, 1.0e-6) << "output";
        EXPECT_EQ (values[5], 0.0) << "bypass";
    }
}

TEST (DamagedTrailer, TooShortOrOddEndingsLoadNothingWrong)
{
    const auto magic = std::string ("JUCEPrivateData");
    std::vector<std::vector<uint8_t>> blobs;

    // Only a size field and the magic word: no room for the leading zero or any tree.
    std::vector<uint8_t> bare (sizeof (juce::uint64), 0);
    bare.insert (bare.end(), magic.begin(), magic.end());
    blobs.push_back (bare);

    // A state ending in the lead byte of a four-byte UTF-8 sequence, where the magic word would be.
    auto oddEnding = processorBlobFor (seedSettings[1]);
    oddEnding.insert (oddEnding.end(), 30, 'a');
    oddEnding.back() = 0xf0;
    blobs.push_back (oddEnding);

    PluginInstance plugin (builtModule());

    for (const auto& blob : blobs)
        EXPECT_EQ (loadAndCheckComponentState (plugin, blob.data(), blob.size()), "");
}
} // namespace
