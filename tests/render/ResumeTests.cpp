// What --skip-done takes as a finished output: the record an output carries of how it was made,
// the input's fingerprint, and the checks that an output is whole.

#include "RenderTestSupport.h"
#include "Resume.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

using namespace rendertest;

namespace
{
// The fields are the renderer's version, the plug-in's version, and the settings and input hashes,
// which recordText prints as 16 hex digits each.
const RenderIdentity identity { "1.0.0", "1.0.0", 0x0123456789abcdefull, 0xfedcba9876543210ull };

// A file as qrv-render would write it: the audio, and the record in the field it uses.
void writeWithRecord (const std::string& path, int sfFormat, const std::string& record, std::int64_t frames = 9600)
{
    Metadata text;
    text.strings.emplace_back (SF_STR_COMMENT, "room B");
    // The last argument is true for an MPEG container, which puts the record after the comment
    // instead of in the software field.
    stampRecord (text, record, (sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG);
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = sfFormat;
    SNDFILE* f = sf_open (path.c_str(), SFM_WRITE, &info);
    ASSERT_NE (f, nullptr) << sf_strerror (nullptr);
    for (const auto& [id, value] : text.strings)
        sf_set_string (f, id, value.c_str());
    // The default 9600 frames are 0.2 s at 48000 Hz, matching the inputFrames most checkDone rows
    // pass.
    const auto audio = makeSignal (48000, 2, (double) frames / 48000.0);
    sf_writef_float (f, audio.interleaved.data(), audio.frames());
    sf_close (f);
}

void truncateTo (const std::string& path, double fraction)
{
    const auto bytes = readBytes (path);
    // Keeps the first size × fraction bytes, truncated: a 10000-byte file at 0.6 keeps 6000.
    std::ofstream (path, std::ios::binary | std::ios::trunc) << bytes.substr (0, (std::size_t) ((double) bytes.size() * fraction));
}
} // namespace

TEST (ResumeRecord, ReadsBackWhatItWritesAndRefusesAnythingElse)
{
    const auto text = recordText (identity);
    EXPECT_EQ (text, "qrv-render 1.0.0, plug-in 1.0.0, settings 0123456789abcdef, input fedcba9876543210");
    // Text after the input hash, such as a library suffix, is still accepted.
    for (const auto& stored : { text, text + " (libsndfile-1.2.0)" })
    {
        const auto parsed = parseRecord (stored);
        ASSERT_TRUE (parsed.has_value()) << stored;
        EXPECT_EQ (parsed->renderer, "1.0.0");
        EXPECT_EQ (parsed->plugin, "1.0.0");
        EXPECT_EQ (parsed->settings, identity.settings);
        EXPECT_EQ (parsed->input, identity.input);
    }
    // Refused: empty text, foreign text, a hash shorter than 16 digits, a non-hex digit, and a
    // record without its settings field.
    for (const char* bad : { "", "Pro Tools 2024.3", "qrv-render 1.0.0, plug-in 1.0.0, settings 0123, input fedcba9876543210",
                             "qrv-render 1.0.0, plug-in 1.0.0, settings 0123456789abcdeg, input fedcba9876543210",
                             "qrv-render 1.0.0, plug-in 1.0.0, input fedcba9876543210" })
        EXPECT_FALSE (parseRecord (bad).has_value()) << bad;
}

TEST (ResumeRecord, GoesIntoTheSoftwareFieldOrAfterAnMp3sComment)
{
    const auto record = recordText (identity);
    struct Row { std::vector<std::pair<int, std::string>> before; bool inComment; int field; std::string expected; };
    // Without the comment flag, the record fills or replaces the software field and leaves a
    // comment alone. With it, the record goes after the comment on a new line, replacing an
    // earlier record and keeping the words before it.
    const Row rows[] = {
        { {}, false, SF_STR_SOFTWARE, record },
        { { { SF_STR_SOFTWARE, "Pro Tools" } }, false, SF_STR_SOFTWARE, record },
        { { { SF_STR_COMMENT, "room B" } }, false, SF_STR_COMMENT, "room B" },
        { {}, true, SF_STR_COMMENT, record },
        { { { SF_STR_COMMENT, "room B" } }, true, SF_STR_COMMENT, "room B\n" + record },
        // Rendered again: the earlier record is replaced, the words before it kept.
        { { { SF_STR_COMMENT, "room B\n" + recordText ({ "0.9.0", "0.9.0", 1, 2 }) } }, true, SF_STR_COMMENT, "room B\n" + record },
    };
    for (const auto& row : rows)
    {
        Metadata m;
        m.strings = row.before;
        stampRecord (m, record, row.inComment);
        std::string found;
        int count = 0;
        for (const auto& [id, value] : m.strings)
            if (id == row.field)
            {
                found = value;
                ++count;
            }
        // Exactly one value in the expected field, so stamping never adds a second entry.
        EXPECT_EQ (count, 1);
        EXPECT_EQ (found, row.expected);
    }
}

TEST (ResumeFingerprint, ChangesWithTheContentSizeOrModificationTime)
{
    const ScratchFolder dir;
    const auto path = dir / "in.raw";
    std::ofstream (path) << "0123456789";
    auto fingerprint = [&]
    {
        std::uint64_t digest = 0;
        std::string error;
        EXPECT_TRUE (fingerprintInput (path, digest, error)) << error;
        return digest;
    };
    auto setTime = [&] (long seconds)
    {
        // Access and modification times are both set to whole seconds. Each rewrite below moves
        // the modification time, so it is reset after writing.
        const timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, 0), 0);
    };

    setTime (1700000000);
    const auto original = fingerprint();
    EXPECT_EQ (fingerprint(), original);

    std::ofstream (path) << "0123456780"; // same size, same time, one byte changed
    setTime (1700000000);
    const auto edited = fingerprint();
    EXPECT_NE (edited, original);

    // Only the time changed here, by one second, and the fingerprint must still differ.
    setTime (1700000001);
    EXPECT_NE (fingerprint(), edited);

    std::ofstream (path) << "01234567890";
    setTime (1700000000);
    EXPECT_NE (fingerprint(), original);

    std::uint64_t digest = 0;
    std::string error;
    EXPECT_FALSE (fingerprintInput (dir / "missing", digest, error));
    EXPECT_NE (error.find ("cannot read it"), std::string::npos);
}

TEST (ResumeCheck, TakesOnlyAWholeOutputMadeTheSameWay)
{
    const auto record = recordText (identity);
    struct Row
    {
        const char* name;
        int format;
        std::string record;
        double keep; // of the bytes, after writing
        std::int64_t inputFrames, shortfall;
        const char* reason; // nullptr: done
    };
    // estimate.mp3 is done although 9600 frames decode against 9900 asked, because the 300-frame
    // gap is within the 400 allowed. longer.wav decodes 9600 frames where the input has 9000 and
    // is refused. A cut WAV is named "cut off", while other formats say "cut off or damaged".
    const Row rows[] = {
        { "same.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, record, 1.0, 9600, 0, nullptr },
        { "same.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, record, 1.0, 9600, 0, nullptr },
        { "same.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, record, 1.0, 9600, 0, nullptr },
        { "same.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, record, 1.0, 9600, 0, nullptr },
        { "same.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, record, 1.0, 9600, 0, nullptr },
        { "estimate.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, record, 1.0, 9900, 400, nullptr },
        { "settings.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, recordText ({ "1.0.0", "1.0.0", 1, identity.input }), 1.0, 9600, 0, "other settings" },
        { "input.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, recordText ({ "1.0.0", "1.0.0", identity.settings, 7 }), 1.0, 9600, 0, "another input" },
        { "version.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, recordText ({ "0.9.0", "1.0.0", identity.settings, identity.input }), 1.0, 9600, 0, "qrv-render 0.9.0" },
        { "foreign.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Pro Tools", 1.0, 9600, 0, "no record" },
        { "longer.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, record, 1.0, 9000, 0, "9600 frames, not 9000" },
        { "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, record, 0.6, 9600, 0, "cut off" },
        { "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, record, 0.6, 9600, 0, "cut off or damaged" },
        { "cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, record, 0.7, 9600, 0, "cut off or damaged" },
        { "cut.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, record, 0.6, 9600, 0, "cut off or damaged" },
    };
    const ScratchFolder dir;
    for (const auto& row : rows)
    {
        writeWithRecord (dir / row.name, row.format, row.record);
        if (row.keep < 1.0)
            truncateTo (dir / row.name, row.keep);
        const auto check = checkDone (dir / row.name, identity, row.inputFrames, row.shortfall);
        EXPECT_EQ (check.done, row.reason == nullptr) << row.name << ": " << check.reason;
        if (row.reason != nullptr)
        {
            EXPECT_NE (check.reason.find (row.reason), std::string::npos) << row.name << ": " << check.reason;
        }
    }

    // Text under a .wav name cannot be opened as audio, and checkDone must say so rather than
    // report a record or length problem.
    std::ofstream (dir / "text.wav") << "not audio";
    EXPECT_NE (checkDone (dir / "text.wav", identity, 9600, 0).reason.find ("cannot be read"), std::string::npos);
}
