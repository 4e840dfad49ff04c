// MP3 and Ogg Vorbis as podcasters have them: files made by LAME (through sox) at 44.1 and 48 kHz,
// constant and variable bit rate, come back in their own bit rate unless --quality says otherwise.

#include "MpegStream.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace rendertest;
namespace fs = std::filesystem;

namespace
{
bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

// sox with LAME behind it (libsox-fmt-mp3); the tests say so and stop where it is missing.
bool soxWritesMp3()
{
    return haveProgram ("sox") && std::system ("sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* mp3'") == 0;
}

// A take of pink noise, as the podcast files in the field are made: `sox -n -r RATE -c 2 -C Q take.mp3 synth S pinknoise`.
std::string makeLossy (const ScratchFolder& dir, const std::string& name, int rate, const std::string& compression, double seconds)
{
    const auto path = dir / name;
    const auto command = "sox -R -n -r " + std::to_string (rate) + " -c 2 -C " + compression + " '" + path + "' synth "
                         + std::to_string (seconds) + " pinknoise vol 0.5 2>/dev/null";
    EXPECT_EQ (std::system (command.c_str()), 0) << command;
    return path;
}

double kbpsOf (const std::string& path, double seconds)
{
    return (double) fs::file_size (path) * 8.0 / 1000.0 / seconds;
}
} // namespace

TEST (RenderMp3, LameFilesAtBothRatesAndEitherModeAreAcceptedAndKeepTheirBitRate)
{
    if (! soxWritesMp3())
        GTEST_SKIP() << "sox with MP3 support is not installed (scripts/setup.sh installs sox and libsox-fmt-mp3)";

    // A constant rate is kept exactly; a variable one as LAME's average-rate mode reaches it.
    struct Row { const char* name; int rate; const char* compression; double seconds; const char* printed; int kbps; double sizeTolerance; };
    const Row rows[] = {
        { "cbr192.mp3", 44100, "192", 20.0, "MP3 192 kbit/s constant", 192, 0.03 },
        { "cbr128.mp3", 44100, "128", 20.0, "MP3 128 kbit/s constant", 128, 0.03 },
        { "cbr320.mp3", 44100, "320", 5.0, "MP3 320 kbit/s constant", 320, 0.03 },
        { "cbr192-48k.mp3", 48000, "192", 20.0, "MP3 192 kbit/s constant", 192, 0.03 },
        { "vbr-44k.mp3", 44100, "-4.2", 20.0, "kbit/s average", 0, 0.25 },
        { "vbr-48k.mp3", 48000, "-2", 10.0, "kbit/s average", 0, 0.25 },
    };
    const ScratchFolder dir;
    for (const auto& row : rows)
    {
        const auto input = makeLossy (dir, row.name, row.rate, row.compression, row.seconds);
        const auto run = runRender ({ input, "-d", dir / "out", "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << row.name << ": " << run.out << run.err;
        EXPECT_TRUE (contains (run.out, row.printed)) << run.out;

        const auto output = dir / ("out/" + std::string (row.name));
        SF_INFO in {}, out {};
        sf_close (sf_open (input.c_str(), SFM_READ, &in));
        sf_close (sf_open (output.c_str(), SFM_READ, &out));
        EXPECT_EQ (out.format, in.format);
        EXPECT_EQ (out.samplerate, row.rate);
        // Every decoded frame, and the output's header exact where the input's was an estimate.
        EXPECT_EQ (out.frames, decodedFrames (input)) << row.name;
        EXPECT_EQ (decodedFrames (output), out.frames) << row.name;

        MpegStream written;
        ASSERT_TRUE (readMpegStream (output, written)) << row.name;
        if (row.kbps > 0)
        {
            EXPECT_EQ (written.kbps, row.kbps) << row.name;
        }
        // About the size of the input: not the encoder's default of about half.
        EXPECT_NEAR (kbpsOf (output, row.seconds), kbpsOf (input, row.seconds), row.sizeTolerance * kbpsOf (input, row.seconds)) << row.name;

        // A finished MP3 counts as done, its input's estimated length notwithstanding.
        const auto again = runRender ({ input, "-d", dir / "out", "--skip-done" });
        EXPECT_EQ (again.exitCode, 0) << row.name << ": " << again.out;
        EXPECT_TRUE (contains (again.out, "(already done; skipped)")) << again.out;
    }
}

TEST (RenderMp3, AnMp3CutOffWhereItsHeaderGivesTheLengthIsStillRefused)
{
    if (! soxWritesMp3())
        GTEST_SKIP() << "sox with MP3 support is not installed (scripts/setup.sh installs sox and libsox-fmt-mp3)";
    const ScratchFolder dir;
    const auto whole = readBytes (makeLossy (dir, "vbr.mp3", 44100, "-4.2", 10.0));
    std::ofstream (dir / "cut.mp3", std::ios::binary) << whole.substr (0, whole.size() / 2);
    const auto run = runRender ({ dir / "cut.mp3", "-d", dir / "out" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (contains (run.out, "cut.mp3: it is cut off: ")) << run.out;
    EXPECT_FALSE (fs::exists (dir / "out/cut.mp3"));
}

TEST (RenderMp3, QualityIsSetAsAskedOrRefusedBeforeAnyFileIsTouched)
{
    if (! soxWritesMp3())
        GTEST_SKIP() << "sox with MP3 support is not installed (scripts/setup.sh installs sox and libsox-fmt-mp3)";
    const ScratchFolder dir;
    const auto mp3 = makeLossy (dir, "take.mp3", 44100, "192", 5.0);
    const auto ogg = makeLossy (dir, "take.ogg", 44100, "3", 5.0);
    const auto low = makeLossy (dir, "low.mp3", 22050, "32", 5.0);
    writeFile (dir / "take.wav", makeSignal (48000, 2, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const auto asked = runRender ({ mp3, "-d", dir / "q128", "--quality", "128k" });
    ASSERT_EQ (asked.exitCode, 0) << asked.err;
    EXPECT_TRUE (contains (asked.out, "MP3 128 kbit/s constant")) << asked.out;
    MpegStream written;
    ASSERT_TRUE (readMpegStream (dir / "q128/take.mp3", written));
    EXPECT_EQ (written.kbps, 128);

    const auto vbr = runRender ({ mp3, ogg, "-d", dir / "q9", "--quality", "9" });
    ASSERT_EQ (vbr.exitCode, 0) << vbr.err;
    EXPECT_TRUE (contains (vbr.out, "MP3 variable, quality 9.0 (LAME V1.0)")) << vbr.out;
    EXPECT_TRUE (contains (vbr.out, "Vorbis quality 9.0")) << vbr.out;
    EXPECT_GT (kbpsOf (dir / "q9/take.ogg", 5.0), 1.5 * kbpsOf (ogg, 5.0));

    // The Ogg Vorbis input keeps about its own rate by default.
    ASSERT_EQ (runRender ({ ogg, "-d", dir / "same" }).exitCode, 0);
    EXPECT_NEAR (kbpsOf (dir / "same/take.ogg", 5.0), kbpsOf (ogg, 5.0), 0.3 * kbpsOf (ogg, 5.0));

    struct Refusal { std::vector<std::string> args; const char* mustMention; };
    const Refusal refusals[] = {
        { { dir / "take.wav", mp3, "--quality", "128k" }, "take.wav: --quality means nothing for its format" },
        { { mp3, low, "--quality", "192k" }, "low.mp3: --quality 192k: an MP3 at 22050 Hz takes 8k to 160k" },
        { { mp3, "--quality", "400k" }, "--quality takes a bit rate from 8k to 320k" },
        { { mp3, "--quality", "11" }, "--quality takes a bit rate from 8k to 320k" },
    };
    for (const auto& r : refusals)
    {
        auto args = r.args;
        args.insert (args.end(), { "-d", dir / "refused" });
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 2) << r.mustMention;
        EXPECT_TRUE (contains (run.err, r.mustMention)) << run.err;
        EXPECT_TRUE (! fs::exists (dir / "refused") || fs::is_empty (dir / "refused")) << r.mustMention;
    }
}
