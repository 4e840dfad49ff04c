#include "Lv2Module.h"
#include "PluginProcessor.h"
#include "StateChecks.h"
#include "Vst3Module.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace
{
namespace fs = std::filesystem;

const fs::path inputsDir { QRV_FUZZ_INPUTS_DIR };

std::vector<uint8_t> readBytes (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Every input kept for one fuzz target: its seeds and its findings.
std::vector<fs::path> keptInputs (const std::string& target)
{
    std::vector<fs::path> files;

    for (const auto* kind : { "seeds", "regressions" })
        if (fs::is_directory (inputsDir / kind / target))
            for (const auto& entry : fs::directory_iterator (inputsDir / kind / target))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back (entry.path());

    std::sort (files.begin(), files.end());
    return files;
}

void setPlain (PreampAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float plain (PreampAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// One module for the whole run: the framework inside it is initialised once, as in a host.
const Vst3Module& builtModule()
{
    static const Vst3Module module (builtBundlePath());
    return module;
}

const Lv2Module& builtLv2Module()
{
    static const Lv2Module module (builtLv2BundlePath());
    return module;
}

std::vector<char> asChars (const std::vector<uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

// The text under which the framework's LV2 layer stores processor state: its own base-64 form,
// with the terminating zero of an atom:String.
std::vector<char> lv2StateText (const std::vector<uint8_t>& processorBytes)
{
    const auto text = juce::MemoryBlock (processorBytes.data(), processorBytes.size()).toBase64Encoding();
    return { text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8() + 1 };
}

std::vector<uint8_t> toBytes (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

std::vector<uint8_t> toBytes (const juce::MemoryOutputStream& stream)
{
    const auto* bytes = static_cast<const uint8_t*> (stream.getData());
    return { bytes, bytes + stream.getDataSize() };
}

// The trailer the framework's VST3 layer appends to what the host stores: a zero, the private
// tree, that tree's size and the magic word.
std::vector<uint8_t> withPrivateTrailer (std::vector<uint8_t> processorBytes, bool bypassed)
{
    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", bypassed, nullptr);
    privateData.writeToStream (trailer);
    trailer.writeInt64 (static_cast<juce::int64> (trailer.getDataSize() - sizeof (juce::int64)));
    trailer << "JUCEPrivateData";

    const auto tail = toBytes (trailer);
    processorBytes.insert (processorBytes.end(), tail.begin(), tail.end());
    return processorBytes;
}

//==============================================================================
// The seeds are the product's own blobs, saved from these settings. Stale seeds fail here; set
// QRV_WRITE_SEEDS=1 to write them again.
struct SeedSettings
{
    const char* name;
    bool enabled;
    float mix, input, output, scale;
    bool bypassed;
};

constexpr SeedSettings seedSettings[] {
    { "defaults", true, 0.0f, 0.0f, 0.0f, 0.65f, false },
    { "middle", true, 2.3f, 4.0f, 6.0f, 0.65f, false },
    { "extremes-bypassed", false, 4.0f, 10.0f, 10.0f, 1.0f, true },
};

std::vector<uint8_t> processorBlobFor (const SeedSettings& settings)
{
    PreampAudioProcessor processor;
    processor.preampEnabledParameter->setValueNotifyingHost (settings.enabled ? 1.0f : 0.0f);
    setPlain (processor, ParameterIDs::mix, settings.mix);
    setPlain (processor, ParameterIDs::input, settings.input);
    setPlain (processor, ParameterIDs::output, settings.output);
    setPlain (processor, ParameterIDs::scale, settings.scale);
    processor.apvts.copyState(); // copies pending parameter values into the tree first

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return toBytes (block);
}

void checkOrWriteSeed (const fs::path& file, const std::vector<uint8_t>& bytes)
{
    if (std::getenv ("QRV_WRITE_SEEDS") != nullptr)
    {
        fs::create_directories (file.parent_path());
        std::ofstream (file, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()),
                                                       static_cast<std::streamsize> (bytes.size()));
    }

    EXPECT_EQ (readBytes (file), bytes) << file;
}

TEST (FuzzSeeds, AreTheProductsOwnBlobs)
{
    PluginInstance plugin (builtModule());

    for (const auto& settings : seedSettings)
    {
        SCOPED_TRACE (settings.name);
        const auto processorBytes = processorBlobFor (settings);
        checkOrWriteSeed (inputsDir / "seeds" / "processor_state" / settings.name, processorBytes);

        const auto stored = withPrivateTrailer (processorBytes, settings.bypassed);
        ASSERT_TRUE (plugin.loadComponentState (asChars (stored)));
        const auto saved = plugin.saveComponentState();
        checkOrWriteSeed (inputsDir / "seeds" / "component_state" / settings.name, { saved.begin(), saved.end() });

        // The LV2 module stores exactly the processor's bytes, as text.
        Lv2Instance lv2 (builtLv2Module(), 48000.0, 512);
        ASSERT_EQ (lv2.restoreState (lv2StateText (processorBytes), LV2_ATOM__String), LV2_STATE_SUCCESS);
        const auto lv2Saved = lv2.saveState();
        ASSERT_TRUE (lv2Saved.has_value());
        EXPECT_EQ (lv2Saved->bytes, lv2StateText (processorBytes));
        checkOrWriteSeed (inputsDir / "seeds" / "lv2_state" / settings.name, { lv2Saved->bytes.begin(), lv2Saved->bytes.end() });
    }
}

//==============================================================================
TEST (KeptFuzzInputs, LoadSafelyIntoTheProcessor)
{
    const auto files = keptInputs ("processor_state");
    ASSERT_GE (files.size(), std::size (seedSettings));

    PreampAudioProcessor processor, reloaded;

    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (loadAndCheckProcessorState (processor, reloaded, bytes.data(), bytes.size()), "") << file;
    }
}

TEST (KeptFuzzInputs, LoadSafelyIntoTheBuiltComponent)
{
    const auto files = keptInputs ("component_state");
    ASSERT_GE (files.size(), std::size (seedSettings));

    PluginInstance plugin (builtModule());

    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (loadAndCheckComponentState (plugin, bytes.data(), bytes.size()), "") << file;
    }
}

TEST (KeptFuzzInputs, LoadSafelyIntoTheBuiltLv2Module)
{
    const auto files = keptInputs ("lv2_state");
    ASSERT_GE (files.size(), std::size (seedSettings));

    Lv2Instance plugin (builtLv2Module(), 48000.0, 512);

    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (loadAndCheckLv2State (plugin, bytes.data(), bytes.size()), "") << file;
    }
}

//==============================================================================
// LV2 state text that the framework's layer does not write: damaged sizes, foreign text, a value
// of another type. Each either loads what it can read or leaves every value as it was; a negative
// size used to throw std::bad_alloc out of the plug-in into the host.
TEST (DamagedLv2State, LoadsWhatItCanOrNothing)
{
    const auto middle = lv2StateText (processorBlobFor (seedSettings[1]));
    const auto text = [] (const std::string& s) { return std::vector<char> (s.begin(), s.end()); };
    auto withSize = [&] (const std::string& size) {
        const std::string original (middle.data());
        return text (size + original.substr (original.find ('.')));
    };

    struct Case
    {
        const char* name;
        std::vector<char> value;
        const char* type;
        bool loadsMiddle;
    };

    const Case cases[] {
        { "the product's own text", middle, LV2_ATOM__String, true },
        { "no terminating zero", { middle.begin(), middle.end() - 1 }, LV2_ATOM__String, true },
        { "a negative size", withSize ("-1"), LV2_ATOM__String, false },
        { "a size beyond what the text holds", withSize ("2147483647"), LV2_ATOM__String, true },
        { "no size at all", text ("no dot, no size"), LV2_ATOM__String, false },
        { "empty text", {}, LV2_ATOM__String, false },
        { "bytes beyond ASCII", text ("\xff\xfe\x80.\xc3\x28\xe2\x82"), LV2_ATOM__String, false },
        { "the right text as another type", middle, LV2_ATOM__Chunk, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Lv2Instance plugin (builtLv2Module(), 48000.0, 512);
        plugin.queueSet (lv2ParameterUri (ParameterIDs::mix), 1.0f);
        const auto before = plugin.reportedValues();

        plugin.restoreState (c.value, c.type);
        const auto after = plugin.reportedValues();
        ASSERT_EQ (after.size(), 5u);
        EXPECT_NEAR (after.at (lv2ParameterUri (ParameterIDs::mix)), c.loadsMiddle ? 2.3f : 1.0f, 1.0e-5f);

        if (! c.loadsMiddle)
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
