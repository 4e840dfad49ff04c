// Files as podcasters have them, out of an editor or a tagger: LAME-made MP3s with ID3v2 tags from
// a few bytes to a few hundred KB (cover, chapters, lyrics, level tags), a FLAC with pictures and
// Vorbis comments, a WAV with RIFF INFO. Each renders, its tags come out as they went in (compared
// through TagLib), in its own format and across formats, and damaged tags never cost the audio.

#include "MpegStream.h"
#include "RenderTestSupport.h"
#include "TagFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace rendertest;
namespace fs = std::filesystem;

namespace
{
bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

bool haveTools()
{
    return haveProgram ("espeak-ng") && haveProgram ("sox") && haveProgram ("lame");
}
#define REQUIRE_TOOLS()                                                                                    \
    do                                                                                                     \
    {                                                                                                      \
        if (! haveTools())                                                                                 \
        {                                                                                                  \
            GTEST_SKIP() << "espeak-ng, sox or lame is missing (scripts/setup.sh installs them)";          \
        }                                                                                                  \
    } while (false)

void run (const std::string& command)
{
    ASSERT_EQ (std::system ((command + " 2>/dev/null").c_str()), 0) << command;
}

// A spoken phrase (about 3 s) at the rate and channels asked, as 16-bit WAV.
std::string speech (const ScratchFolder& dir, int rate, int channels)
{
    const auto raw = dir / "speech.wav";
    if (! fs::exists (raw))
        run ("espeak-ng -w '" + raw + "' 'Welcome back to the show. Today we talk about tubes, microphones and rooms.'");
    const auto path = dir / ("speech-" + std::to_string (rate) + "-" + std::to_string (channels) + ".wav");
    if (! fs::exists (path))
        run ("sox '" + raw + "' -b 16 -r " + std::to_string (rate) + " -c " + std::to_string (channels) + " '" + path + "' norm -3");
    return path;
}

std::string lameFile (const ScratchFolder& dir, const std::string& name, int rate, int channels, const std::string& lameArgs)
{
    const auto path = dir / name;
    run ("lame --quiet " + lameArgs + " '" + speech (dir, rate, channels) + "' '" + path + "'");
    return path;
}

SF_INFO infoOf (const std::string& path)
{
    SF_INFO info {};
    sf_close (sf_open (path.c_str(), SFM_READ, &info));
    return info;
}

// The items that state the input's level, which the output must not carry.
bool isLevelItem (const std::string& item)
{
    return contains (item, "REPLAYGAIN") || contains (item, "R128") || contains (item, "RVA2");
}

std::vector<std::string> withoutLevelItems (std::vector<std::string> items)
{
    items.erase (std::remove_if (items.begin(), items.end(), isLevelItem), items.end());
    return items;
}

// Every item of `expected` is in `actual`.
void expectAllIn (const std::vector<std::string>& expected, const std::vector<std::string>& actual, const std::string& what)
{
    for (const auto& item : expected)
        EXPECT_NE (std::find (actual.begin(), actual.end(), item), actual.end()) << what << ": missing " << item.substr (0, 120);
}

void appendBytes (const std::string& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary | std::ios::app) << bytes;
}
} // namespace

TEST (RenderTags, TaggedLameMp3sRenderWithEveryFrameCarried)
{
    REQUIRE_TOOLS();
    // -t: no Xing/Info header, the length only from the frames there. The first row is the
    // report's: a 128 kbit/s constant-rate file with a 400 KB cover, once refused as cut off.
    struct Row { const char* name; int rate, channels; const char* lame; TagSpec tags; bool id3v1; };
    const Row rows[] = {
        { "cbr128-cover400k.mp3", 44100, 2, "-b 128", { 3, 400000, true, true, true, true }, false },
        { "cbr192-cover60k.mp3", 44100, 2, "-b 192", { 4, 60000, false, false, false, false }, false },
        { "cbr64-48k-mono-small.mp3", 48000, 1, "-b 64", { 4, 0, false, false, false, false, "hi" }, false },
        { "vbr-48k-cover400k.mp3", 48000, 2, "-V 4", { 4, 400000, false, true, true, true }, false },
        { "cbr128-noinfo-v1.mp3", 44100, 2, "-b 128 -t", { 3, 2000, false, false, false, false }, true },
        { "vbr-noinfo-mono.mp3", 44100, 1, "-V 2 -t", { 3, 300000, true, true, false, false }, true },
        // MPEG-2: 576-sample frames, the first after the Info header wholly within LAME's delay.
        { "cbr64-22k-mono.mp3", 22050, 1, "-b 64", { 3, 2000, false, false, false, false }, false },
        { "vbr-24k-cover60k.mp3", 24000, 2, "-V 5", { 4, 60000, false, true, false, false }, false },
    };
    const ScratchFolder dir;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto input = lameFile (dir, row.name, row.rate, row.channels, row.lame);
        ASSERT_TRUE (tagFile (input, row.tags));
        if (row.id3v1)
            appendBytes (input, "TAG" + std::string ("Old title").append (27, '\0') + std::string (30 + 30 + 4 + 30, '\0') + "\x0c");

        // The library's length, from the header frame where there is one, is what decodes.
        MpegStream stream;
        ASSERT_TRUE (readMpegStream (input, stream));
        EXPECT_EQ (stream.samples, decodedFrames (input));
        EXPECT_EQ (stream.announcedFrames > 0, ! contains (row.lame, "-t"));
        EXPECT_FALSE (stream.cutOff());

        const auto run = runRender ({ input, "-d", dir / "out", "--quiet", "--report", dir / "report.jsonl" });
        ASSERT_EQ (run.exitCode, 0) << run.out << run.err;
        const auto output = dir / ("out/" + std::string (row.name));
        const auto out = infoOf (output);
        EXPECT_EQ (out.format, infoOf (input).format);
        EXPECT_EQ (out.samplerate, row.rate);
        EXPECT_EQ (out.channels, row.channels);
        EXPECT_EQ (decodedFrames (output), decodedFrames (input));

        const auto before = tagItems (input), after = tagItems (output);
        ASSERT_FALSE (before.empty());
        expectAllIn (withoutLevelItems (before), after, "ID3v2 frames");
        EXPECT_TRUE (std::none_of (after.begin(), after.end(), isLevelItem));
        if (row.tags.levelTags)
        {
            EXPECT_TRUE (contains (run.out, "tags left out: REPLAYGAIN_TRACK_GAIN (the input's level)")) << run.out;
            EXPECT_TRUE (contains (readBytes (dir / "report.jsonl"), "\"left_out\":[\"REPLAYGAIN_TRACK_GAIN (the input's level)\""));
        }
        else
        {
            // A sound tag is read whole: nothing is named as left out.
            EXPECT_FALSE (contains (run.out, "tags left out")) << run.out;
        }

        // The resume record survives the copied tags.
        const auto again = runRender ({ input, "-d", dir / "out", "--skip-done" });
        EXPECT_TRUE (contains (again.out, "(already done; skipped)")) << again.out << again.err;
    }
}

// An MP3 without any tag, as an encoder leaves it: it renders, to MP3 and to WAV, and nothing is
// named as left out (TagLib hands an untagged file an empty tag of its own).
TEST (RenderTags, AnUntaggedMp3ReportsNoTagLeftOut)
{
    REQUIRE_TOOLS();
    const ScratchFolder dir;
    for (const auto rate : { 44100, 22050 })
    {
        const auto input = lameFile (dir, "plain-" + std::to_string (rate) + ".mp3", rate, 1, "-b 64");
        for (const char* extension : { ".mp3", ".wav" })
        {
            SCOPED_TRACE (std::to_string (rate) + extension);
            const auto output = dir / ("out-" + std::to_string (rate) + extension);
            const auto run = runRender ({ input, "-o", output });
            ASSERT_EQ (run.exitCode, 0) << run.out << run.err;
            EXPECT_FALSE (contains (run.out, "tags left out")) << run.out;
            EXPECT_EQ (decodedFrames (output), decodedFrames (input));
        }
    }
}

TEST (RenderTags, TheOutputsNameSaysItsFormatAndTheTagsGoAcross)
{
    REQUIRE_TOOLS();
    const ScratchFolder dir;
    TagSpec full { 4, 100000, true, true, true, true };
    const auto mp3 = lameFile (dir, "episode.mp3", 44100, 2, "-b 128");
    ASSERT_TRUE (tagFile (mp3, full));
    const auto flac = dir / "episode.flac";
    run ("sox '" + speech (dir, 48000, 2) + "' '" + flac + "'");
    ASSERT_TRUE (tagFile (flac, full));
    const auto wav = dir / "interview.wav";
    run ("sox '" + speech (dir, 44100, 1) + "' '" + wav + "'");
    ASSERT_TRUE (tagFile (wav, full, true));

    // Same kind of tag: every item; another kind: the common fields and the front cover.
    struct Row { std::string input, output; int container; bool sameKind; };
    const Row rows[] = {
        { mp3, "a.wav", SF_FORMAT_WAV, true },    // ID3v2 into the WAV's id3 chunk
        { mp3, "a.aiff", SF_FORMAT_AIFF, true },  // and the AIFF's
        { mp3, "a.flac", SF_FORMAT_FLAC, false },
        { mp3, "a.ogg", SF_FORMAT_OGG, false },
        { flac, "b.flac", SF_FORMAT_FLAC, true },
        { flac, "b.ogg", SF_FORMAT_OGG, true },   // Vorbis comments and pictures both
        { flac, "b.mp3", SF_FORMAT_MPEG, false },
        { flac, "b.wav", SF_FORMAT_WAV, false },
        { wav, "c.wav", SF_FORMAT_WAV, true },
        { wav, "c.flac", SF_FORMAT_FLAC, false },
        { wav, "c.mp3", SF_FORMAT_MPEG, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.input + " -> " + row.output);
        const auto output = dir / row.output;
        const auto result = runRender ({ row.input, "-o", output, "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.out << result.err;
        const auto in = infoOf (row.input), out = infoOf (output);
        EXPECT_EQ (out.format & SF_FORMAT_TYPEMASK, row.container);
        EXPECT_EQ (out.samplerate, in.samplerate);
        EXPECT_EQ (out.channels, in.channels);
        EXPECT_EQ (decodedFrames (output), decodedFrames (row.input));
        if (row.sameKind)
            expectAllIn (withoutLevelItems (tagItems (row.input)), tagItems (output), "all items");
        EXPECT_EQ (commonItems (output), commonItems (row.input));
        const auto items = tagItems (output);
        EXPECT_TRUE (std::none_of (items.begin(), items.end(), isLevelItem));
    }
    // What the report's user saw: an MP3 named .wav is a RIFF WAVE file.
    EXPECT_EQ (readBytes (dir / "a.wav").substr (0, 4), "RIFF");
    EXPECT_EQ (readBytes (dir / "a.wav").substr (8, 4), "WAVE");

    // -d keeps each input's format unless --format names one, which names the outputs too.
    ASSERT_EQ (runRender ({ mp3, flac, "-d", dir / "kept" }).exitCode, 0);
    EXPECT_EQ (infoOf (dir / "kept/episode.mp3").format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
    EXPECT_EQ (infoOf (dir / "kept/episode.flac").format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    ASSERT_EQ (runRender ({ mp3, wav, "-d", dir / "asked", "--format", "flac" }).exitCode, 0);
    EXPECT_EQ (infoOf (dir / "asked/episode.flac").format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ (infoOf (dir / "asked/interview.flac").format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);

    // A name that says no writable format is refused before anything is rendered.
    struct Refusal { std::vector<std::string> args; const char* mustMention; };
    const Refusal refusals[] = {
        { { mp3, "-o", dir / "refused/take.xyz" }, ".xyz names no format qrv-render writes" },
        { { mp3, "-d", dir / "refused", "--format", "docx" }, "--format docx: .docx names no format" },
        { { mp3, "-o", dir / "refused/take.wav", "--format", "flac" }, "--format goes with -d" },
    };
    for (const auto& r : refusals)
    {
        const auto result = runRender (r.args);
        EXPECT_EQ (result.exitCode, 2) << r.mustMention;
        EXPECT_TRUE (contains (result.err, r.mustMention)) << result.err;
        EXPECT_FALSE (fs::exists (dir / "refused"));
    }
}

TEST (RenderTags, DamagedTagsNeverCostTheAudio)
{
    REQUIRE_TOOLS();
    const ScratchFolder dir;
    const auto whole = lameFile (dir, "whole.mp3", 44100, 2, "-b 128");
    const auto audioOnly = readBytes (whole);
    ASSERT_TRUE (tagFile (whole, { 3, 50000, false, true, false, false }));
    const auto tagged = readBytes (whole);
    const auto tag = tagged.substr (0, tagged.size() - audioOnly.size());
    // A small tag of other text, no picture and no chapters, to go before the full one.
    const auto other = lameFile (dir, "other.mp3", 44100, 2, "-b 128");
    ASSERT_TRUE (tagFile (other, { 4, 0, false, false, false, false, "Older notes" }));
    const auto smallTag = readBytes (other).substr (0, readBytes (other).size() - audioOnly.size());

    // The cover's frame claims more bytes than the tag and the file hold: the library reads the
    // frames before it (the text and the comment) and none after it (chapters), and says nothing.
    auto pictureTooLong = tagged;
    const auto apic = pictureTooLong.find ("APIC");
    ASSERT_NE (apic, std::string::npos);
    pictureTooLong.replace (apic + 4, 4, "\x7f\xff\xff\xf0");
    // A frame in the middle whose name is no frame's: the library stops there.
    auto middleFrameBroken = tagged;
    const auto album = middleFrameBroken.find ("TALB");
    ASSERT_NE (album, std::string::npos);
    middleFrameBroken.replace (album, 4, "T\x01LB");
    // The first frame unreadable: nothing of the tag can be read.
    auto firstFrameBroken = tagged;
    firstFrameBroken.replace (14, 4, "\x7f\xff\xff\xf0");
    // The tag's size (synchsafe, after "ID3", version and flags) says 256 MB: libsndfile and
    // libmpg123 alike skip that much and find no audio.
    auto sizePastEnd = tagged;
    sizePastEnd.replace (6, 4, "\x7f\x7f\x7f\x7f");
    // A size 20000 bytes too large: the libraries skip the first 20000 bytes of audio with the tag.
    const auto synchsafe = [] (std::size_t n)
    { return std::string { char ((n >> 21) & 0x7f), char ((n >> 14) & 0x7f), char ((n >> 7) & 0x7f), char (n & 0x7f) }; };
    auto sizeOverAudio = tagged;
    sizeOverAudio.replace (6, 4, synchsafe (tag.size() - 10 + 20000));

    // An APE tag beside the ID3v2 tag: its fields the ID3v2 tag lacks go across, the rest does not.
    const auto withApe = lameFile (dir, "with-ape.mp3", 44100, 2, "-b 128");
    ASSERT_TRUE (tagFile (withApe, { 3, 50000, false, true, false, false }));
    ASSERT_TRUE (addApeTag (withApe, { { "TITLE", "Old APE title" }, { "CATALOGNUMBER", "PC-0012" }, { "REPLAYGAIN_TRACK_GAIN", "-3.10 dB" } }, 1000));

    const std::string title = "ID3v2 TIT2 Épisode 12: Tubes", cover = "PICTURE 3 image/jpeg 50000";
    struct Row
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> kept, lost; // items (prefixes) in the output, and not in it
        std::string leftOut; // empty: nothing
    };
    const Row rows[] = {
        { "picture-past-eof.mp3", pictureTooLong, { title, "ID3v2 COMM eng Episode notes" }, { cover, "ID3v2 CHAP" },
          "what follows the ID3v2 tag's COMM frame (" },
        { "middle-frame-broken.mp3", middleFrameBroken, { title, "ID3v2 TPE1 The Podcast Crew" }, { "ID3v2 TALB", cover },
          "what follows the ID3v2 tag's TPE1 frame (" },
        { "first-frame-broken.mp3", firstFrameBroken, {}, {}, "the ID3v2 tag (no frame could be read)" },
        { "tag-size-past-eof.mp3", sizePastEnd, { title, cover, "ID3v2 CHAP", "ID3v2 CTOC" }, {},
          "the ID3v2 tag's size (268435465 bytes, past the end of the " },
        // The first tag's frames, then those of a kind the first lacks from the next.
        { "tag-size-over-audio.mp3", sizeOverAudio, { title, cover, "ID3v2 CHAP", "ID3v2 CTOC" }, {},
          "the ID3v2 tag's size (" + std::to_string (tag.size() + 20000) + " bytes, over the MPEG audio from byte " + std::to_string (tag.size()) + " on" },
        { "two-tags.mp3", tag + tagged, { title, cover }, {}, "the 2nd ID3v2 tag's TIT2, TPE1, TALB, TRCK, COMM, APIC, CHAP, CTOC, TCON (a tag before it has such frames)" },
        { "small-tag-then-full.mp3", smallTag + tagged, { title, "ID3v2 COMM eng Older notes", cover, "ID3v2 CHAP", "ID3v2 CTOC" },
          { "ID3v2 COMM eng Episode notes" }, "the 2nd ID3v2 tag's TIT2, TPE1, TALB, TRCK, COMM, TCON (a tag before it has such frames)" },
        { "id3v1-at-end.mp3", tagged + "TAG" + std::string ("Old").append (27, '\0') + std::string (95, '\0'), { title, cover }, {}, {} },
        { "ape-beside-id3v2.mp3", readBytes (withApe), { title, cover, "ID3v2 CHAP", "ID3v2 TXXX [CATALOGNUMBER] PC-0012" },
          { "ID3v2 TIT2 Old APE title", "ID3v2 TXXX [REPLAYGAIN" }, "APE COVER ART (FRONT) (not a text field)" },
        { "ape-at-end.mp3", tagged + "APETAGEX" + std::string ("\xd0\x07\0\0\x20\0\0\0\0\0\0\0\0\0\0\x80", 16) + std::string (8, '\0'),
          { title }, {}, {} },
    };
    auto hasItem = [] (const std::vector<std::string>& items, const std::string& prefix)
    { return std::any_of (items.begin(), items.end(), [&] (const auto& i) { return i.rfind (prefix, 0) == 0; }); };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::ofstream (dir / row.name, std::ios::binary) << row.bytes;
        const auto report = dir / (std::string (row.name) + ".jsonl");
        const auto result = runRender ({ dir / row.name, "-d", dir / "out", "--report", report });
        ASSERT_EQ (result.exitCode, 0) << result.out << result.err;
        const auto output = dir / ("out/" + std::string (row.name));
        EXPECT_EQ (decodedFrames (output), decodedFrames (whole));
        const auto items = tagItems (output);
        for (const auto& prefix : row.kept)
            EXPECT_TRUE (hasItem (items, prefix)) << prefix;
        for (const auto& prefix : row.lost)
            EXPECT_FALSE (hasItem (items, prefix)) << prefix;
        if (! row.leftOut.empty())
        {
            EXPECT_TRUE (contains (result.out, "tags left out: ") && contains (result.out, row.leftOut)) << result.out;
            const auto json = readBytes (report);
            EXPECT_TRUE (contains (json, "\"left_out\":[\"") && contains (json, "\"" + row.leftOut)) << json;
        }
        else
        {
            EXPECT_FALSE (contains (result.out, "tags left out")) << result.out;
        }
    }
}

TEST (RenderTags, AnMp3CutInsideItsTagIsRefusedForWhatItIs)
{
    REQUIRE_TOOLS();
    const ScratchFolder dir;
    const auto whole = lameFile (dir, "whole.mp3", 44100, 2, "-b 128");
    ASSERT_TRUE (tagFile (whole, { 3, 50000, false, false, false, false }));
    // Cut within the picture: the tag claims more than the file holds, and no audio is left.
    std::ofstream (dir / "cut.mp3", std::ios::binary) << readBytes (whole).substr (0, 30000);
    const auto result = runRender ({ dir / "cut.mp3", "-d", dir / "out" });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (contains (result.out, "cut.mp3: cannot read it: its ID3v2 tag claims ")) << result.out;
    EXPECT_TRUE (contains (result.out, " bytes of the file's 30000, and no MPEG audio follows")) << result.out;
    EXPECT_FALSE (fs::exists (dir / "out/cut.mp3"));
}

TEST (RenderTags, AnMp3CutOffBelowItsInfoHeadersCountIsRefused)
{
    REQUIRE_TOOLS();
    const ScratchFolder dir;
    for (const char* lame : { "-b 128", "-V 4" })
    {
        const auto whole = readBytes (lameFile (dir, "whole.mp3", 44100, 2, lame));
        std::ofstream (dir / "cut.mp3", std::ios::binary) << whole.substr (0, whole.size() * 2 / 3);
        const auto result = runRender ({ dir / "cut.mp3", "-d", dir / "out" });
        EXPECT_EQ (result.exitCode, 1) << lame;
        EXPECT_TRUE (contains (result.out, "cut.mp3: it is cut off: ")) << result.out;
        EXPECT_TRUE (contains (result.out, "MPEG frames its header announces")) << result.out;
        EXPECT_FALSE (fs::exists (dir / "out/cut.mp3"));
    }
}

TEST (RenderTags, AFlacsCueSheetAndApplicationBlocksGoIntoAFlac)
{
    REQUIRE_TOOLS();
    if (! haveProgram ("metaflac"))
        GTEST_SKIP() << "metaflac is missing (scripts/setup.sh installs flac)";
    const ScratchFolder dir;
    const auto flac = dir / "album.flac";
    run ("sox '" + speech (dir, 48000, 2) + "' '" + flac + "'");
    ASSERT_TRUE (tagFile (flac, { 4, 20000, false, false, false, false }));
    std::ofstream (dir / "album.cue") << "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                         "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:01:30\n";
    run ("metaflac '--import-cuesheet-from=" + dir / "album.cue" + "' '" + flac + "'");
    ASSERT_TRUE (addFlacApplicationBlock (flac, "qrvt", 3000));
    const auto blocks = flacBlockItems (flac);
    ASSERT_EQ (blocks.size(), 2u);

    // Only a FLAC holds such blocks; any other output names them as left out.
    struct Row { const char* output; bool holdsBlocks; };
    const Row rows[] = { { "out.flac", true }, { "out.wav", false }, { "out.ogg", false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.output);
        const auto output = dir / row.output;
        const auto result = runRender ({ flac, "-o", output, "--report", dir / "report.jsonl" });
        ASSERT_EQ (result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ (decodedFrames (output), decodedFrames (flac));
        EXPECT_EQ (commonItems (output), commonItems (flac));
        if (row.holdsBlocks)
        {
            EXPECT_EQ (flacBlockItems (output), blocks);
            expectAllIn (tagItems (flac), tagItems (output), "Vorbis comments and pictures");
            EXPECT_FALSE (contains (result.out, "tags left out")) << result.out;
        }
        else
        {
            for (const char* named : { "the FLAC cue sheet (no such block in the output's format)",
                                       "the FLAC application block qrvt (no such block in the output's format)" })
            {
                EXPECT_TRUE (contains (result.out, named)) << result.out;
                EXPECT_TRUE (contains (readBytes (dir / "report.jsonl"), named));
            }
        }
    }
}
