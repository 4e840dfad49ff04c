// What users saved with an earlier version (tests/stored/<version>/) loads into this build and
// recalls exactly: every parameter, the host's bypass, and for presets the sound, sample for sample.

#include "Recall.h"

#include <gtest/gtest.h>

namespace
{
using namespace StoredFiles;

// Checks the folders themselves: each has a README.md and a readable expected.txt, holds every one
// of the four kinds, and lists every file it keeps.
TEST (StoredFiles, EveryVersionKeepsItsFilesAndSaysWhatTheyHeld)
{
    const auto folders = versionFolders();
    ASSERT_FALSE (folders.isEmpty());
    // The oldest folder in sorted order must be 1.0.0.
    EXPECT_EQ (folders.getFirst().getFileName(), "1.0.0");

    for (const auto& folder : folders)
    {
        SCOPED_TRACE (folder.getFileName());
        EXPECT_TRUE (folder.getChildFile ("README.md").existsAsFile());

        juce::String error;
        const auto entries = readExpected (folder, error);
        // An ASSERT returns from the test body, so the first unreadable list ends the whole test.
        ASSERT_EQ (error, "");

        // Every kind of file is kept, and every file kept is listed.
        for (const auto kind : { Kind::vst3ComponentState, Kind::vst3Preset, Kind::lv2HostState, Kind::lv2StateText })
            EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [kind] (const Entry& e) { return e.kind == kind; })) << kindName (kind);

        // Recursive, so files under presets/ come with their relative path, as 'presets/My
        // Voicing.vstpreset', the form Entry.file holds.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        {
            const auto name = file.getRelativePathFrom (folder);
            if (name != "README.md" && name != "expected.txt")
                EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [&name] (const Entry& e) { return e.file == name; })) << name;
        }
    }
}

TEST (StoredFiles, RecallExactlyInThisBuild)
{
    for (const auto& folder : versionFolders())
    {
        juce::String error;
        // error is shared by the folder's read and all its recalls; an unreadable expected.txt
        // yields no entries, and the check after the loop reports it.
        for (const auto& entry : readExpected (folder, error))
        {
            SCOPED_TRACE ((folder.getFileName() + "/" + entry.file).toStdString());
            const auto recalled = recall (folder, entry, error);
            // A failed recall stops the test, printing the reason the loader left in error.
            ASSERT_TRUE (recalled.has_value()) << error;

            // Tolerance 1e-5 in plain units, the same one the writer checked before it listed the
            // file.
            for (size_t i = 0; i < entry.values.size(); ++i)
                EXPECT_NEAR (recalled->values[i], entry.values[i], 1.0e-5f) << parameterNames[i];

            // Both sides are optionals, so a file that holds no bypass must recall none, and only
            // presets compare a checksum.
            EXPECT_EQ (recalled->bypassed, entry.bypassed);
            EXPECT_EQ (recalled->checksum, entry.checksum);
        }
        EXPECT_EQ (error, "");
    }
}

// The check that guards the files: the expected values and checksums are read as written.
TEST (StoredFiles, ExpectedListReadsBackAsWritten)
{
    // Three kinds, a path with a folder and a space, bypass on, off and absent, and a checksum
    // with its top bit set, which must survive the signed hex round trip.
    const std::vector<Entry> entries { { "a.state", Kind::vst3ComponentState, { 0.0f, 2.3f, 7.0f, 3.0f, 1.0f }, true, std::nullopt },
                                       { "presets/b c.vstpreset", Kind::vst3Preset, { 1.0f, 0.5f, 2.0f, 2.0f, 0.65f }, std::nullopt, 0xfedcba9876543210ull },
                                       { "d.txt", Kind::lv2StateText, { 1.0f, 4.0f, 10.0f, 0.0f, 0.65f }, false, std::nullopt } };

    const auto folder = juce::File::createTempFile ("stored");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("expected.txt").replaceWithText (formatExpected (entries)));

    juce::String error;
    const auto read = readExpected (folder, error);
    // Deleted before the assertions, so a failing check leaves no folder behind.
    folder.deleteRecursively();
    ASSERT_EQ (error, "");
    ASSERT_EQ (read.size(), entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (read[i].file, entries[i].file);
        EXPECT_EQ (read[i].kind, entries[i].kind);
        // Exact equality holds because every value here has at most two decimals, which
        // formatNumber writes in full.
        EXPECT_EQ (read[i].values, entries[i].values);
        EXPECT_EQ (read[i].bypassed, entries[i].bypassed);
        EXPECT_EQ (read[i].checksum, entries[i].checksum);
    }
}

// The checksum sees a change of one bit in one sample.
TEST (StoredFiles, ChecksumSeesOneBit)
{
    juce::AudioBuffer<float> audio (2, 100);
    for (int n = 0; n < 100; ++n)
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, n, 0.01f * static_cast<float> (n + channel));

    const auto before = checksum (audio);
    // Moves right-channel sample 57, which holds 0.58, one step up to the next float.
    audio.setSample (1, 57, std::nextafter (audio.getSample (1, 57), 1.0f));
    EXPECT_NE (checksum (audio), before);
}
} // namespace
