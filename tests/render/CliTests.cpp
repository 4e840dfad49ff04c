// qrv-render run as a user runs it: the plug-in's sound, the formats, the bit depths, the text,
// and the rules that keep it from losing data.

#include "Loudness.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <thread>

#include <csignal>
#include <sys/stat.h>

using namespace rendertest;

namespace
{
// Substring test used for every check on the tool's stdout and stderr text; an empty part always
// matches.
bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

// Nothing but the named files: no temporary file, no partial output.
void expectOnly (const ScratchFolder& dir, std::vector<std::string> names)
{
    // Sorting lets callers list the names in any order; the comparison is exact, so any extra
    // entry, such as a leftover temporary file, fails the test.
    std::sort (names.begin(), names.end());
    EXPECT_EQ (dir.entries(), names);
}

double maxDifference (const Audio& a, const Audio& b)
{
    // A length mismatch is reported but does not stop the loop below.
    EXPECT_EQ (a.interleaved.size(), b.interleaved.size());
    double d = 0.0;
    // Bounding by the shorter buffer keeps indexing in range even when the size check above has
    // failed.
    for (std::size_t i = 0; i < std::min (a.interleaved.size(), b.interleaved.size()); ++i)
        d = std::max (d, (double) std::fabs (a.interleaved[i] - b.interleaved[i]));
    return d;
}
} // namespace

// Each row pairs knob values with the command-line flags that should produce them, so the CLI's
// parsing and processing are checked together against the processor run in-process.
TEST (RenderCli, OutputEqualsTheProcessorRunDirectlySampleForSample)
{
    // Knobs are listed in the order tube, EQ, input, output, matching the flags in each row; for
    // example the first row's 2.3, 7 and 3 come from --eq, --input and --output.
    struct Row { int rate, channels; Knobs knobs; std::vector<std::string> args; };
    const Row rows[] = {
        { 48000, 2, { true, 2.3f, 7.0f, 3.0f }, { "--eq", "2.3", "--input", "7", "--output", "3" } },
        { 44100, 1, { true, 4.0f, 10.0f, 0.0f }, { "--eq", "4", "--input", "10" } },
        { 96000, 2, { false, 0.0f, 0.0f, 0.0f }, { "--tube", "off" } },
    };
    for (const auto& row : rows)
    {
        const ScratchFolder dir;
        const auto input = makeSignal (row.rate, row.channels, 0.5);
        // A float WAV is used so the file stores the generated samples with no quantization, which
        // allows the exact comparison below.
        writeFile (dir / "in.wav", input, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

        auto args = row.args;
        args.insert (args.end(), { dir / "in.wav", "-o", dir / "out.wav", "--quiet" });
        const auto run = runRender (args);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto rendered = readFile (dir / "out.wav");
        const auto direct = processDirectly (input, row.knobs);
        ASSERT_EQ (rendered.audio.interleaved.size(), direct.interleaved.size());
        // Requires bit-for-bit equality, not a tolerance: the rendered float output must match the
        // direct run sample for sample.
        EXPECT_EQ (rendered.audio.interleaved, direct.interleaved) << row.rate << " Hz, " << row.channels << " channels";
        // Keeps the test from passing trivially if both paths just copied the input through.
        EXPECT_GT (maxDifference (rendered.audio, input), 1.0e-3) << "the plug-in did something";
    }
}

TEST (RenderCli, EachFormatComesBackInItsOwnFormatRateAndChannels)
{
    // A negative tolerance marks a lossy format whose samples are not compared; zero demands exact
    // float output.
    struct Row { const char* name; int format, rate, channels; double tolerance; };
    const Row rows[] = {
        { "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.6 / 32768.0 },
        { "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 1.6 / 8388608.0 },
        { "c.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 96000, 2, 0.0 },
        { "d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 8000, 1, 1.6 / 8388608.0 },
        { "e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 384000, 2, 1.6 / 32768.0 },
        { "f.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, -1.0 }, // lossy: format only
        { "g.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 1.6 / 128.0 },
    };
    for (const auto& row : rows)
    {
        const ScratchFolder dir;
        writeFile (dir / row.name, makeSignal (row.rate, row.channels, 0.3), row.format);
        // Reading the file back yields the samples after the format's own quantization, so the
        // reference starts from what the tool actually reads.
        const auto input = readFile (dir / row.name); // as the file holds it
        const auto run = runRender ({ dir / row.name, "-d", dir / "out", "--eq", "1" });
        ASSERT_EQ (run.exitCode, 0) << row.name << ": " << run.err;

        // With -d the output keeps the input's file name inside the output folder.
        const auto out = readFile (dir / ("out/" + std::string (row.name)));
        EXPECT_EQ (out.info.format, input.info.format) << row.name;
        EXPECT_EQ (out.info.samplerate, row.rate) << row.name;
        EXPECT_EQ (out.info.channels, row.channels) << row.name;
        // The frame count must survive, so rendering neither pads nor trims the file.
        EXPECT_EQ (out.info.frames, input.info.frames) << row.name;
        if (row.tolerance >= 0.0)
        {
            EXPECT_LE (maxDifference (out.audio, processDirectly (input.audio, { true, 1.0f, 0.0f, 0.0f })), row.tolerance) << row.name;
        }
    }
}

TEST (RenderCli, FewerBitsAreDitheredAndMoreAreExact)
{
    const ScratchFolder dir;
    // The 0.01 amplitude keeps the signal quiet, so quantization error is large relative to it and
    // dither is easy to measure.
    writeFile (dir / "in.wav", makeSignal (48000, 2, 0.5, 0.01f), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    ASSERT_EQ (runRender ({ dir / "in.wav", "-o", dir / "f.wav", "--bits", "32f" }).exitCode, 0);
    ASSERT_EQ (runRender ({ dir / "in.wav", "-o", dir / "s.wav", "--bits", "16" }).exitCode, 0);

    const auto reference = readFile (dir / "f.wav");
    const auto sixteen = readFile (dir / "s.wav");
    EXPECT_EQ (reference.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ (sixteen.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Empty knobs are the defaults: with no flags, the 32-bit float output must equal the direct
    // processor run exactly.
    EXPECT_EQ (reference.audio.interleaved, processDirectly (readFile (dir / "in.wav").audio, {}).interleaved);

    // Plain rounding would stay within half a step; TPDF dither spreads the error over +-1.5
    // steps with a mean of zero.
    ASSERT_EQ (sixteen.audio.interleaved.size(), reference.audio.interleaved.size());
    double mean = 0.0, worst = 0.0;
    std::size_t beyondHalf = 0;
    for (std::size_t i = 0; i < reference.audio.interleaved.size(); ++i)
    {
        // Scaling by 32768 expresses the error in 16-bit steps; for example an error of 3.05e-5
        // becomes about 1.0 step.
        const double e = (sixteen.audio.interleaved[i] - reference.audio.interleaved[i]) * 32768.0;
        mean += e;
        worst = std::max (worst, std::fabs (e));
        beyondHalf += std::fabs (e) > 0.5 ? 1 : 0;
    }
    mean /= (double) reference.audio.interleaved.size();
    EXPECT_LE (worst, 1.5);
    // A mean near zero shows the dither adds no DC offset; 0.02 steps allows for the random spread
    // over many samples.
    EXPECT_NEAR (mean, 0.0, 0.02);
    // Plain rounding would put no sample beyond half a step, so requiring more than a tenth of
    // them there proves noise was added.
    EXPECT_GT (beyondHalf, reference.audio.interleaved.size() / 10);
}

TEST (RenderCli, TextMetadataIsCarriedOver)
{
    const ScratchFolder dir;
    const FileText text { "Take 3", "A. Speaker", "room B", "Interview, mic 2" };
    // WAV carries four text fields, including the broadcast-wave description; the FLAC below sets
    // only title and artist, with empty comment and description.
    writeFile (dir / "bwf.wav", makeSignal (48000, 1, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_24, text);
    writeFile (dir / "tags.flac", makeSignal (48000, 2, 0.2), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, { "Take 4", "B. Singer", "", "" });
    // Both files go through one run to the same output folder, each keeping its own name.
    ASSERT_EQ (runRender ({ dir / "bwf.wav", dir / "tags.flac", "-d", dir / "out" }).exitCode, 0);

    const auto bwf = readFile (dir / "out/bwf.wav").text;
    EXPECT_EQ (bwf.title, "Take 3");
    EXPECT_EQ (bwf.artist, "A. Speaker");
    EXPECT_EQ (bwf.comment, "room B");
    EXPECT_EQ (bwf.bwfDescription, "Interview, mic 2");
    const auto flac = readFile (dir / "out/tags.flac").text;
    EXPECT_EQ (flac.title, "Take 4");
    EXPECT_EQ (flac.artist, "B. Singer");
}

TEST (RenderCli, RefusesABadCommandLineBeforeTouchingAnyFile)
{
    // Each row is one bad option: an out-of-range knob, an unknown tube value, an unknown preset
    // name or file, an unknown flag, or an unsupported bit depth.
    const std::vector<std::vector<std::string>> rows = {
        { "--eq", "9" }, { "--input", "-3" }, { "--tube", "maybe" }, { "--preset", "Loud Robot" },
        { "--preset", "nowhere.vstpreset" }, { "--bogus" }, { "--bits", "12" },
    };
    for (const auto& row : rows)
    {
        const ScratchFolder dir;
        writeFile (dir / "in.wav", makeSignal (48000, 1, 0.1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        auto args = row;
        // A valid input and output folder follow, so the only failure is the option itself.
        args.insert (args.end(), { dir / "in.wav", "-d", dir / "out" });
        const auto run = runRender (args);
        // Exit code 2 is for command-line errors; file-level failures elsewhere use 1.
        EXPECT_EQ (run.exitCode, 2) << row[0];
        EXPECT_TRUE (contains (run.err, "qrv-render: ")) << run.err;
        // The output folder must not even be created, showing validation happens before any file
        // work.
        expectOnly (dir, { "in.wav" });
    }
    // With no input at all, an unknown preset still fails and the message lists the known preset
    // names.
    EXPECT_TRUE (contains (runRender ({ "--preset", "Loud Robot" }).err, "\"Gentle Warmth\", \"Broadcast Presence\""));
}

TEST (RenderCli, ReportsSnappedValuesAndLevelsAndAppliesPresetsByName)
{
    const ScratchFolder dir;
    const auto input = makeSignal (48000, 2, 3.0);
    writeFile (dir / "in.wav", input, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The preset name is matched in lower case, and --input after it overrides the preset's input
    // value.
    const auto run = runRender ({ "--preset", "de-boomed close mic", "--input", "5.4", dir / "in.wav", "-o", dir / "out.wav" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The input knob moves in whole-dB steps, so 5.4 is reported and applied as 5.
    EXPECT_TRUE (contains (run.out, "INPUT 5.4 snapped to 5 dB")) << run.out;
    EXPECT_TRUE (contains (run.out, "Settings: TUBE on, EQ 3.0, INPUT 5 dB, OUTPUT 0 dB")) << run.out;
    // The expected knobs combine the preset (tube on, EQ 3) with the snapped input of 5 dB.
    const auto output = processDirectly (input, { true, 3.0f, 5.0f, 0.0f });
    EXPECT_EQ (readFile (dir / "out.wav").audio.interleaved, output.interleaved);

    // The levels of the input and of the output, each measured on its own.
    auto levels = [] (const Audio& a, bool truePeak)
    {
        // The third argument selects true-peak rather than sample-peak measurement.
        LoudnessMeter meter (a.channels, a.sampleRate, truePeak);
        meter.add (a.interleaved.data(), a.frames());
        char text[64];
        // One decimal, matching the CLI's printed precision, so the strings can be compared as
        // text; peak and loudness are joined by '|' and split below.
        std::snprintf (text, sizeof (text), "%.1f|%.1f", meter.peakDb(), meter.integratedLufs());
        const std::string s (text);
        return std::pair { s.substr (0, s.find ('|')), s.substr (s.find ('|') + 1) };
    };
    const auto [truePeakIn, lufsIn] = levels (input, true);
    // The sample-peak measurement of the input is what the default report shows as "peak ...
    // dBFS".
    const auto [samplePeakIn, sameLufsIn] = levels (input, false);
    const auto [peakOut, lufsOut] = levels (output, true);
    EXPECT_TRUE (contains (run.out, "  peak " + samplePeakIn + " dBFS -> true peak " + peakOut + " dBTP  loudness " + lufsIn + " -> "
                                        + lufsOut + " LUFS"))
        << run.out;
    EXPECT_NE (lufsIn, lufsOut);
    // Loudness must not depend on the peak mode, so both measurements of the input give the same
    // LUFS text.
    EXPECT_EQ (lufsIn, sameLufsIn);

    // The input's true peak on request; the test signal has peaks between its samples.
    EXPECT_NE (truePeakIn, samplePeakIn);
    // --true-peak-input changes only the input's peak reading; the output's true peak and both
    // loudness values stay the same.
    const auto both = runRender ({ "--true-peak-input", "--preset", "de-boomed close mic", "--input", "5", dir / "in.wav", "-o", dir / "both.wav" });
    EXPECT_TRUE (contains (both.out, "true peak " + truePeakIn + " -> " + peakOut + " dBTP  loudness " + lufsIn + " -> " + lufsOut + " LUFS"))
        << both.out << " wanted true peak " << truePeakIn << " -> " << peakOut;

    // Sample peaks, checked against the largest sample.
    const auto fast = runRender ({ "--sample-peak", dir / "in.wav", "-o", dir / "fast.wav" });
    float largest = 0.0f;
    for (float x : input.interleaved)
        largest = std::max (largest, std::fabs (x));
    char peak[32];
    // For example a largest sample of 0.5 gives 20 * log10(0.5) = -6.0 dB.
    std::snprintf (peak, sizeof (peak), "  peak %.1f -> ", 20.0 * std::log10 ((double) largest));
    EXPECT_TRUE (contains (fast.out, peak)) << fast.out << " wanted " << peak;
    EXPECT_TRUE (contains (fast.out, " dBFS  loudness " + lufsIn + " -> ")) << fast.out;
}

TEST (RenderCli, FindsAPresetSavedInThePerUserFolderByName)
{
    const ScratchFolder dir;
    // Builds the per-user VST3 preset folder under a fake home, so the tool's lookup relative to
    // HOME is exercised without touching the real one.
    const auto folder = dir / "home/.vst3/presets/Tovren Audio International/QRV Vocal Preamp";
    std::filesystem::create_directories (folder);
    // Copies a shipped preset under a new name, so a match proves the name came from the user
    // folder.
    std::filesystem::copy_file (std::string (QRV_PRESET_DIR) + "/Broadcast Presence.vstpreset", folder + "/My Voice.vstpreset");
    writeFile (dir / "in.wav", makeSignal (48000, 1, 0.1), SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // Saves HOME so it can be put back after the two runs.
    const std::string home = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", (dir / "home").c_str(), 1);
    // "my voice" in lower case must find "My Voice.vstpreset", so name lookup ignores case.
    const auto found = runRender ({ "--preset", "my voice", dir / "in.wav", "-o", dir / "out.wav" });
    const auto unknown = runRender ({ "--preset", "Your Voice", dir / "in.wav", "-o", dir / "other.wav" });
    ::setenv ("HOME", home.c_str(), 1);

    EXPECT_EQ (found.exitCode, 0) << found.err;
    // These settings are the copied preset's values, confirming its content was applied.
    EXPECT_TRUE (contains (found.out, "Settings: TUBE on, EQ 1.5, INPUT 6 dB, OUTPUT 0 dB")) << found.out;
    EXPECT_EQ (unknown.exitCode, 2);
    // The failure message lists the user's presets alongside the built-in ones.
    EXPECT_TRUE (contains (unknown.err, "Preamp: \"My Voice\"; or give a .vstpreset file")) << unknown.err;
}

TEST (RenderCli, NeverWritesOverAnInputNorAnExistingOutputWithoutForce)
{
    const ScratchFolder dir;
    writeFile (dir / "in.wav", makeSignal (48000, 2, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // A hard link is the same file under another name, so the tool must detect file identity, not
    // just compare paths.
    ASSERT_EQ (::link ((dir / "in.wav").c_str(), (dir / "hard.wav").c_str()), 0);
    const auto original = readBytes (dir / "in.wav");

    // Every target and force combination must fail with exit 1: --force never permits writing over
    // an input.
    for (const auto& target : { dir / "in.wav", dir / "hard.wav" })
        for (const bool force : { false, true })
        {
            std::vector<std::string> args { dir / "in.wav", "-o", target };
            if (force)
                args.push_back ("--force");
            const auto run = runRender (args);
            EXPECT_EQ (run.exitCode, 1) << target;
            EXPECT_TRUE (contains (run.out, "never written over")) << run.out;
        }
    // Byte comparison proves the input survived all four attempts untouched.
    EXPECT_EQ (readBytes (dir / "in.wav"), original);

    // The same file twice: rendered once.
    const auto twice = runRender ({ dir / "in.wav", dir / "in.wav", "-d", dir / "out" });
    EXPECT_EQ (twice.exitCode, 0) << twice.out << twice.err;
    EXPECT_TRUE (contains (twice.out, "rendered once"));

    // An existing output is kept, then replaced with --force.
    const auto rendered = readBytes (dir / "out/in.wav");
    // Replaces the rendered output with text so a later overwrite is detectable.
    std::ofstream (dir / "out/in.wav") << "keep me";
    const auto kept = runRender ({ dir / "in.wav", "-d", dir / "out" });
    // An existing output without --force counts as a failed file: exit 1 and the old content is
    // kept.
    EXPECT_EQ (kept.exitCode, 1);
    EXPECT_TRUE (contains (kept.out, "exists; kept it")) << kept.out;
    EXPECT_EQ (readBytes (dir / "out/in.wav"), "keep me");
    EXPECT_EQ (runRender ({ dir / "in.wav", "-d", dir / "out", "--force" }).exitCode, 0);
    // With --force the output is replaced by exactly the bytes the first render produced.
    EXPECT_EQ (readBytes (dir / "out/in.wav"), rendered);
    expectOnly (dir, { "hard.wav", "in.wav", "out" });
}

TEST (RenderCli, ABadFileIsReportedAndTheRestComplete)
{
    const ScratchFolder dir;
    writeFile (dir / "good1.wav", makeSignal (48000, 2, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeFile (dir / "good2.flac", makeSignal (44100, 1, 0.2), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    writeFile (dir / "quad.wav", makeSignal (48000, 4, 0.1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 4000 Hz is below what the tool accepts, per the message expected below.
    writeFile (dir / "slow.wav", makeSignal (4000, 1, 0.1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::ofstream (dir / "text.wav") << "this is not audio";
    writeFile (dir / "cut.wav", makeSignal (48000, 2, 0.5), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto whole = readBytes (dir / "cut.wav");
    // Keeping only the first half of the bytes leaves a header that promises more audio than the
    // file holds.
    std::ofstream (dir / "cut.wav", std::ios::binary) << whole.substr (0, whole.size() / 2);

    // Seven inputs over two jobs, five of them bad in different ways, to check that failures are
    // isolated per file.
    const auto run = runRender ({ dir / "good1.wav", dir / "quad.wav", dir / "missing.wav", dir / "text.wav",
                                  dir / "cut.wav", dir / "slow.wav", dir / "good2.flac", "-d", dir / "out", "-j", "2" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (contains (run.out, "quad.wav: it has 4 channels; only mono and stereo")) << run.out;
    EXPECT_TRUE (contains (run.out, "missing.wav: cannot read it")) << run.out;
    EXPECT_TRUE (contains (run.out, "text.wav: cannot read it")) << run.out;
    EXPECT_TRUE (contains (run.out, "cut.wav: it is cut off")) << run.out;
    EXPECT_TRUE (contains (run.out, "slow.wav: its sample rate is 4000 Hz")) << run.out;
    EXPECT_TRUE (contains (run.err, "5 of 7 files failed")) << run.err;

    // 0.2 s at 48000 Hz is 9600 frames; at 44100 Hz below it is 8820.
    EXPECT_EQ (readFile (dir / "out/good1.wav").info.frames, 9600);
    EXPECT_EQ (readFile (dir / "out/good2.flac").info.frames, 8820);
    std::vector<std::string> outputs;
    for (const auto& e : std::filesystem::directory_iterator (dir / "out"))
        outputs.push_back (e.path().filename().string());
    std::sort (outputs.begin(), outputs.end());
    // Only the two good outputs may exist: failed files leave neither a partial nor a temporary
    // file.
    EXPECT_EQ (outputs, (std::vector<std::string> { "good1.wav", "good2.flac" }));
}

TEST (RenderCli, AFullDiskLeavesNoPartialOutputAndTheSmallFilesComplete)
{
    const ScratchFolder dir;
    // 48000 frames x 2 channels x 2 bytes is 192 kB, too large for the 64 KiB passed to runRender
    // below.
    writeFile (dir / "big.wav", makeSignal (48000, 2, 1.0), SF_FORMAT_WAV | SF_FORMAT_PCM_16);   // 192 kB of audio
    writeFile (dir / "small.wav", makeSignal (8000, 1, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);  // 3.2 kB
    // One job makes the order fixed: big.wav fails on write, then small.wav still completes.
    const auto run = runRender ({ dir / "big.wav", dir / "small.wav", "-d", dir / "out", "-j", "1" }, 64 * 1024);
    EXPECT_EQ (run.exitCode, 1) << run.err;
    EXPECT_TRUE (contains (run.out, "big.wav: writing the output failed")) << run.out;
    std::vector<std::string> outputs;
    for (const auto& e : std::filesystem::directory_iterator (dir / "out"))
        outputs.push_back (e.path().filename().string());
    EXPECT_EQ (outputs, (std::vector<std::string> { "small.wav" }));
    // 0.2 s at 8000 Hz is 1600 frames.
    EXPECT_EQ (readFile (dir / "out/small.wav").info.frames, 1600);
}

TEST (RenderCli, ParallelJobsWriteTheSameBytesAsOne)
{
    const ScratchFolder dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 4; ++i)
    {
        const auto name = dir / ("take" + std::to_string (i) + ".wav");
        // Rates 44100, 48000, 51900 and 55800 Hz, alternating mono and stereo, with lengths 0.2 to
        // 0.5 s, so the jobs differ in size and finish at different times.
        writeFile (name, makeSignal (44100 + 3900 * i, 1 + i % 2, 0.2 + 0.1 * i), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        inputs.push_back (name);
    }
    for (const auto& [jobs, folder] : { std::pair { "1", "one" }, std::pair { "3", "three" } })
    {
        auto args = inputs;
        // 16-bit output engages dither, so identical bytes across job counts show the dither does
        // not depend on thread scheduling.
        args.insert (args.end(), { "--bits", "16", "--eq", "2", "-j", jobs, "-d", dir / folder });
        ASSERT_EQ (runRender (args).exitCode, 0) << jobs;
    }
    for (int i = 0; i < 4; ++i)
    {
        const auto name = "take" + std::to_string (i) + ".wav";
        const auto one = readBytes (dir / ("one/" + name));
        // Guards against both runs writing equal but empty or header-only files.
        EXPECT_GT (one.size(), 1000u);
        EXPECT_EQ (one, readBytes (dir / ("three/" + name))) << name;
    }
}

TEST (RenderCli, AStopMidRunLeavesNoTemporaryAndNoPartialOutput)
{
    for (const int signal : { SIGINT, SIGTERM })
    {
        const ScratchFolder dir;
        // Long enough to be caught mid-file, small on disk: silence compresses to almost nothing.
        Audio silence;
        // 48000 x 2 x 300 samples of silence: long to process but tiny as FLAC.
        silence.interleaved.assign ((std::size_t) 48000 * 2 * 300, 0.0f);
        writeFile (dir / "long.flac", silence, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        ::mkdir ((dir / "out").c_str(), 0755);

        // startRender returns a process id without waiting, so the test can signal the process
        // while it runs.
        const auto pid = startRender ({ dir / "long.flac", "-d", dir / "out" }, dir / "stdout", dir / "stderr");
        bool started = false;
        // Polls every 20 ms for up to 600 tries, about 12 s, until the temporary output named
        // ".long.flac.qrv-..." appears.
        for (int i = 0; i < 600 && ! started; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            for (const auto& e : std::filesystem::directory_iterator (dir / "out"))
                started = started || e.path().filename().string().rfind (".long.flac.qrv-", 0) == 0;
        }
        ASSERT_TRUE (started) << "no temporary output appeared";
        ::kill (pid, signal);
        // Exit status 128 plus the signal number, for example 130 for SIGINT (2) and 143 for
        // SIGTERM (15).
        EXPECT_EQ (waitForExit (pid), 128 + signal);
        // The temporary file must be removed on the signal and no final output created.
        EXPECT_TRUE (std::filesystem::is_empty (dir / "out")) << "signal " << signal;
        EXPECT_TRUE (contains (readBytes (dir / "stderr"), "no partial output left"));
    }
}

TEST (RenderCli, WithNoInputRendersTheTestPhrase)
{
    const ScratchFolder dir;
    // With no input files the tool writes a dry and a processed test phrase into the folder.
    const auto run = runRender ({ "-d", dir.path });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    expectOnly (dir, { "qrv-dry.wav", "qrv-processed.wav" });
    const auto dry = readFile (dir / "qrv-dry.wav");
    // 4 s at 48000 Hz is 192000 frames.
    EXPECT_EQ (dry.info.frames, 4 * 48000);
    EXPECT_EQ (dry.info.channels, 2);
    EXPECT_GT (maxDifference (readFile (dir / "qrv-processed.wav").audio, dry.audio), 1.0e-3);
    // A second run finds both outputs existing and, without --force, keeps them and exits 1.
    EXPECT_EQ (runRender ({ "-d", dir.path }).exitCode, 1) << "kept without --force";
}

TEST (RenderCli, HelpAndVersion)
{
    const auto help = runRender ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // The usage line shows that either -o or -d is required alongside one or more inputs.
    EXPECT_TRUE (contains (help.out, "Usage: qrv-render [options] INPUT... (-o OUTPUT | -d OUTDIR)"));
    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_TRUE (contains (version.out, "qrv-render 1.0.0"));
}
