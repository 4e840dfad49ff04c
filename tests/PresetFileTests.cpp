// The preset files every front end shares, on the real processor: the factory files compiled in set
// their table's values, a preset saved from the processor is byte for byte what a VST3 host saves,
// and a damaged or foreign file is refused with its reason and changes nothing.

#include <PluginProcessor.h>
#include <presets/PresetLibrary.h>
#include <presets/Vst3PresetFile.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Reads the parameter's current value in its own units (not 0 to 1) from the state tree's atomic
// raw value.
float plain (PreampAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// Goes through the parameter's own range to reach the 0 to 1 value, then sets it with host
// notification, so the processor sees the change the way a host or editor edit arrives.
void setPlain (PreampAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The tube switch is stored as 1 or 0 on the preampEnabled parameter, and the EQ amount goes to
// the mix parameter.
void setKnobs (PreampAudioProcessor& p, bool tube, float eq, float inputDb, float outputDb)
{
    setPlain (p, ParameterIDs::preampEnabled, tube ? 1.0f : 0.0f);
    setPlain (p, ParameterIDs::mix, eq);
    setPlain (p, ParameterIDs::input, inputDb);
    setPlain (p, ParameterIDs::output, outputDb);
}

// Reads the preset file of the same name from the preset folder compiled in as QRV_PRESET_DIR, so
// the tests compare against the files kept on disk rather than anything rebuilt from the table.
juce::MemoryBlock committedFactoryFile (const FactoryPreset& preset)
{
    juce::MemoryBlock bytes;
    juce::File (QRV_PRESET_DIR).getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (bytes);
    return bytes;
}

// For each factory preset, the file built into the binary must equal the stored file, and loading
// it must bring all four knobs to that preset's table values.
TEST (PresetLibrary, FactoryPresetsSetTheirValues)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto file = PresetLibrary::factoryPresetFile (preset);
        EXPECT_EQ (file, committedFactoryFile (preset));

        // Start away from the preset, so that it has to set every knob.
        PreampAudioProcessor processor;
        setKnobs (processor, ! preset.tube, 3.9f, 9.0f, 9.0f);
        juce::String error;
        ASSERT_TRUE (PresetLibrary::load (processor, file, error)) << error;
        EXPECT_EQ (plain (processor, ParameterIDs::preampEnabled), preset.tube ? 1.0f : 0.0f);
        EXPECT_NEAR (plain (processor, ParameterIDs::mix), preset.eq, 1.0e-6f);
        EXPECT_EQ (plain (processor, ParameterIDs::input), preset.inputDb);
        EXPECT_EQ (plain (processor, ParameterIDs::output), preset.outputDb);
    }
}

// The reverse path: setting a preset's four values and saving must give the stored file byte for
// byte, so saving has to be deterministic and carry nothing beyond these knobs.
TEST (PresetLibrary, SavedPresetIsWhatAVst3HostSaves)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        PreampAudioProcessor processor;
        setKnobs (processor, preset.tube, preset.eq, preset.inputDb, preset.outputDb);
        EXPECT_EQ (PresetLibrary::save (processor), committedFactoryFile (preset));
    }
}

// Where user presets go: the per-user VST3 preset folder under the home directory, with vendor and
// plug-in subfolders.
TEST (PresetLibrary, UserPresetsAreTheVst3HostsPerUserFolder)
{
    EXPECT_EQ (PresetLibrary::userFolder(), juce::File ("~/.vst3/presets/Tovren Audio International/QRV Vocal Preamp"));
}

// Damaged and foreign files: each is refused with its reason, and the processor keeps every value.
TEST (PresetLibrary, DamagedOrForeignFilesAreRefusedAndChangeNothing)
{
    // Every case damages a copy of the second factory preset, so the table needs at least two
    // entries.
    const auto good = PresetLibrary::factoryPresetFile (factoryPresets[1]);
    using Edit = std::function<void (juce::MemoryBlock&)>;
    // Writes a 64-bit value at a byte offset in little-endian order, swapping first on big-endian
    // machines so the file layout stays the same.
    const auto setInt64 = [] (juce::MemoryBlock& b, size_t offset, juce::int64 value) {
        const auto little = juce::ByteOrder::swapIfBigEndian (value);
        b.copyFrom (&little, (int) offset, sizeof (little));
    };
    // The good file keeps a little-endian 64-bit offset of its list of contents at byte 40. The
    // later cases edit the list relative to this offset, for example the entry count at listOffset
    // + 4.
    const auto listOffset = static_cast<size_t> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (good.getData()) + 40));

    // One damaged file: its name for the trace, the edit applied to the copy, and a substring the
    // load error must contain.
    struct Case
    {
        const char* name;
        Edit edit;
        const char* reason;
    };

    const Case cases[] {
        { "empty", [] (auto& b) { b.reset(); }, "not a VST3 preset file" },
        { "text", [] (auto& b) { b.replaceAll ("hello, world", 12); }, "not a VST3 preset file" },
        { "cut inside the header", [] (auto& b) { b.setSize (40); }, "not a VST3 preset file" },
        { "another plug-in's class ID", [] (auto& b) { static_cast<char*> (b.getData())[8] = '0'; }, "another plug-in" },
        { "cut before its list", [&] (auto& b) { b.setSize (listOffset); }, "list of contents is missing" },
        { "list offset far beyond the end", [&] (auto& b) { setInt64 (b, 40, 1ll << 62); }, "list of contents is missing" },
        { "list offset negative", [&] (auto& b) { setInt64 (b, 40, -8); }, "list of contents is missing" },
        { "list count beyond the file", [&] (auto& b) { static_cast<char*> (b.getData())[listOffset + 4] = 100; }, "cut off" },
        { "settings beyond the end", [&] (auto& b) { setInt64 (b, listOffset + 8 + 12, 1ll << 40); }, "outside the file" },
        { "settings offset inside the header", [&] (auto& b) { setInt64 (b, listOffset + 8 + 4, 4); }, "outside the file" },
        { "no settings chunk", [&] (auto& b) { static_cast<char*> (b.getData())[listOffset + 8] = 'X'; }, "holds no settings" },
        { "settings of another kind", [] (auto& b) { static_cast<char*> (b.getData())[48] = 'Y'; }, "holds no settings of this plug-in" },
    };

    // Each case starts from a fresh processor with known, non-default knobs and snapshots its
    // whole state as XML. A refused load must leave that XML identical, so load must not apply any
    // value before the file has passed every check.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh copy per case, so each edit starts from the intact file.
        auto file = good;
        c.edit (file);

        PreampAudioProcessor processor;
        setKnobs (processor, false, 2.3f, 7.0f, 3.0f);
        const auto before = processor.apvts.copyState().toXmlString();

        juce::String error;
        EXPECT_FALSE (PresetLibrary::load (processor, file, error));
        EXPECT_TRUE (error.contains (c.reason)) << error;
        EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
    }
}
} // namespace
