/*
 * Reads and writes expected.txt, the tab-separated list of what each stored file held, and finds
 * the version folders. formatExpected writes one nine-column line per Entry under a comment
 * header, and readExpected parses those columns back. Both go through kindNames to turn a Kind
 * into its name and back.
 */
#include "StoredFiles.h"

namespace StoredFiles
{
namespace
{
// One table serves both directions, so a Kind added here gets its name for writing and for reading
// at once.
constexpr std::pair<Kind, const char*> kindNames[] { { Kind::vst3ComponentState, "vst3-component-state" },
                                                     { Kind::vst3Preset, "vst3-preset" },
                                                     { Kind::lv2HostState, "lv2-host-state" },
                                                     { Kind::lv2StateText, "lv2-state-text" } };

juce::String formatNumber (float value)
{
    // Two decimals, then trailing zeros and a bare point are cut: 2.30 gives 2.3, 7.00 gives 7,
    // 0.65 stays. A value with more decimals is rounded, so the saved sets keep to two.
    return juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

const char* kindName (Kind kind)
{
    for (const auto& [k, name] : kindNames)
        if (k == kind)
            return name;
    return "";
}

std::optional<Kind> kindFromName (const juce::String& name)
{
    for (const auto& [k, n] : kindNames)
        if (name == n)
            return k;
    return std::nullopt;
}

std::vector<Entry> readExpected (const juce::File& versionFolder, juce::String& error)
{
    std::vector<Entry> entries;
    juce::StringArray lines;
    // A missing file reads as no lines, which ends in the 'no files listed' error below.
    versionFolder.getChildFile ("expected.txt").readLines (lines);

    for (const auto& line : lines)
    {
        // Only a line whose first character is # is a comment; an indented # is parsed as data.
        if (line.trim().isEmpty() || line.startsWithChar ('#'))
            continue;

        juce::StringArray fields;
        // Only tabs split, so a file name with spaces such as 'presets/b c.vstpreset' stays one
        // field.
        fields.addTokens (line, "\t", {});
        // Exactly nine fields are required: file, kind, five values, bypass, checksum. Any other
        // count or an unknown kind rejects the whole file, returning no entries.
        const auto kind = fields.size() == 9 ? kindFromName (fields[1]) : std::nullopt;
        if (! kind.has_value())
        {
            error = "unreadable line in " + versionFolder.getFullPathName() + "/expected.txt: " + line;
            return {};
        }

        Entry entry { fields[0], *kind, {}, std::nullopt, std::nullopt };
        for (size_t i = 0; i < entry.values.size(); ++i)
            entry.values[i] = fields[(int) i + 2].getFloatValue();
        if (fields[7] != "-")
            entry.bypassed = fields[7] == "on";
        // getHexValue64 gives a signed value; the cast back keeps all 64 bits, so a checksum with
        // the top bit set reads as written.
        if (fields[8] != "-")
            entry.checksum = static_cast<juce::uint64> (fields[8].getHexValue64());
        entries.push_back (entry);
    }

    if (entries.empty())
        error = "no files listed in " + versionFolder.getFullPathName() + "/expected.txt";
    return entries;
}

juce::String formatExpected (const std::vector<Entry>& entries)
{
    juce::String text ("# What each file here held when it was saved: the five parameters in plain units, the\n"
                       "# host's Bypass where the file holds it, and for presets the checksum of the test signal\n"
                       "# rendered through them (tests/stored/StoredFiles.cpp). Written once, never again.\n"
                       "# file\tkind\tE\tM\tI\tO\tS\tbypass\tchecksum\n");

    for (const auto& entry : entries)
    {
        text << entry.file << "\t" << kindName (entry.kind);
        for (const auto value : entry.values)
            text << "\t" << formatNumber (value);
        text << "\t" << (entry.bypassed.has_value() ? (*entry.bypassed ? "on" : "off") : "-");
        // Padded to sixteen hex digits, so every checksum column has the same width.
        text << "\t" << (entry.checksum.has_value() ? juce::String::toHexString ((juce::int64) *entry.checksum).paddedLeft ('0', 16) : juce::String ("-"));
        text << "\n";
    }
    return text;
}

juce::Array<juce::File> versionFolders()
{
    auto folders = juce::File (QRV_STORED_DIR).findChildFiles (juce::File::findDirectories, false);
    // Sorted as path strings, so 1.0.0 comes before 1.1.0; the tests expect 1.0.0 first.
    folders.sort();
    return folders;
}

} // namespace StoredFiles
