/*
 * Helpers for the qrv-render tests: self-deleting scratch folders, a repeatable test signal, and
 * libsndfile writing and reading with text fields. They also run the built renderer in a child
 * process and drive the plug-in's processor in-process. runRender and runShell each make a log
 * ScratchFolder, fork a child with standard input, output and error redirected, and wait through
 * waitForExit. They then read the captured files back before the folder is removed at the end of
 * the call. processDirectly feeds the processor the same renderBlockSize blocks, so its output can
 * be compared with the renderer's.
 */
#include "RenderTestSupport.h"

#include "PluginProcessor.h"
#include "RenderJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rendertest
{
ScratchFolder::ScratchFolder()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern needs a writable buffer; the
    // folder it creates is readable only by its owner.
    std::string pattern = (fs::temp_directory_path() / "qrv-render-test-XXXXXX").string();
    path = ::mkdtemp (pattern.data());
}

// Owner permissions are added back before removing, so a folder a test made unwritable can still
// be emptied. The error codes keep the destructor from throwing.
ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::permissions (path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all (path, ignored);
}

// Sorted so that comparisons do not depend on the directory's iteration order; "." and ".." are
// never listed.
std::vector<std::string> ScratchFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator (path))
        names.push_back (e.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

Audio makeSignal (int sampleRate, int channels, double seconds, float level)
{
    Audio a;
    a.sampleRate = sampleRate;
    a.channels = channels;
    // The frame count is truncated: 0.1 s at 44100 Hz gives 4410 frames, and 1.00001 s gives
    // 44100.
    const auto frames = (std::size_t) (seconds * sampleRate);
    a.interleaved.resize (frames * (std::size_t) channels);
    // A fixed seed and a fixed phase start make every call with the same arguments return
    // identical samples.
    std::uint32_t noise = 12345;
    double phase = 0.0;
    for (std::size_t n = 0; n < frames; ++n)
    {
        const double t = (double) n / sampleRate;
        // The phase is accumulated rather than computed from t, so the 5 Hz, 1% vibrato on the 180
        // Hz fundamental bends the pitch without jumps.
        phase += 180.0 * (1.0 + 0.01 * std::sin (2.0 * M_PI * 5.0 * t)) / sampleRate;
        double v = 0.0;
        // Twelve harmonics at amplitude 1/h build a sawtooth-like wave; half of it, plus the hiss,
        // is scaled by level.
        for (int h = 1; h <= 12; ++h)
            v += std::sin (2.0 * M_PI * h * phase) / h;
        for (int c = 0; c < channels; ++c)
        {
            // A 32-bit linear congruential step; the unsigned arithmetic wraps modulo 2^32 by the
            // language's rules.
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give [0, 1). Centred and scaled, that is hiss within
            // ±0.01 before level.
            const double hiss = ((double) (noise >> 8) / 16777216.0 - 0.5) * 0.02;
            // Every channel after the first is scaled by 0.8, so the channels differ and a swapped
            // or duplicated channel shows.
            a.interleaved[n * (std::size_t) channels + (std::size_t) c] = (float) (level * (0.5 * v + hiss) * (c == 0 ? 1.0 : 0.8));
        }
    }
    return a;
}

void writeFile (const std::string& path, const Audio& audio, int sfFormat, const FileText& text)
{
    SF_INFO info {};
    info.samplerate = audio.sampleRate;
    info.channels = audio.channels;
    info.format = sfFormat;
    // An ASSERT in a void function returns from it on failure, so nothing below runs on a null
    // handle.
    SNDFILE* f = sf_open (path.c_str(), SFM_WRITE, &info);
    ASSERT_NE (f, nullptr) << path << ": " << sf_strerror (nullptr);
    // libsndfile takes broadcast info only before audio data is written, so the text fields are
    // set ahead of sf_writef_float.
    if (! text.bwfDescription.empty())
    {
        SF_BROADCAST_INFO bext {};
        // snprintf cuts the text to the fixed field and terminates it; a description longer than
        // the field is stored truncated.
        std::snprintf (bext.description, sizeof (bext.description), "%s", text.bwfDescription.c_str());
        std::snprintf (bext.originator, sizeof (bext.originator), "%s", "qrv tests");
        ASSERT_EQ (sf_command (f, SFC_SET_BROADCAST_INFO, &bext, sizeof (bext)), SF_TRUE);
    }
    if (! text.title.empty())
        sf_set_string (f, SF_STR_TITLE, text.title.c_str());
    if (! text.artist.empty())
        sf_set_string (f, SF_STR_ARTIST, text.artist.c_str());
    if (! text.comment.empty())
        sf_set_string (f, SF_STR_COMMENT, text.comment.c_str());
    EXPECT_EQ (sf_writef_float (f, audio.interleaved.data(), audio.frames()), audio.frames());
    sf_close (f);
}

ReadBack readFile (const std::string& path)
{
    ReadBack r;
    // On failure the test is marked failed but the call still returns, with an empty ReadBack
    // whose info is all zero.
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &r.info);
    if (f == nullptr)
    {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror (nullptr);
        return r;
    }
    r.audio.sampleRate = r.info.samplerate;
    r.audio.channels = r.info.channels;
    r.audio.interleaved.resize ((std::size_t) (r.info.frames * r.info.channels));
    EXPECT_EQ (sf_readf_float (f, r.audio.interleaved.data(), r.info.frames), r.info.frames);
    // sf_get_string gives null for a field the file lacks; that becomes an empty string so it
    // compares equal to an unset FileText field.
    auto str = [f] (int id) { const char* s = sf_get_string (f, id); return std::string (s != nullptr ? s : ""); };
    r.text.title = str (SF_STR_TITLE);
    r.text.artist = str (SF_STR_ARTIST);
    r.text.comment = str (SF_STR_COMMENT);
    SF_BROADCAST_INFO bext {};
    if (sf_command (f, SFC_GET_BROADCAST_INFO, &bext, sizeof (bext)) == SF_TRUE)
        r.text.bwfDescription = std::string (bext.description, strnlen (bext.description, sizeof (bext.description)));
    sf_close (f);
    return r;
}

std::string readBytes (const std::string& path)
{
    // A missing file gives an empty string rather than an error.
    std::ifstream in (path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::int64_t decodedFrames (const std::string& path)
{
    SF_INFO info {};
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return -1;
    std::vector<float> block (4096 * (std::size_t) info.channels);
    std::int64_t frames = 0;
    // Reads 4096-frame blocks until sf_readf_float returns 0, counting what actually decodes
    // instead of trusting info.frames.
    for (sf_count_t n; (n = sf_readf_float (f, block.data(), 4096)) > 0;)
        frames += n;
    sf_close (f);
    return frames;
}

pid_t startRender (const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                   long fileSizeLimit, const std::string& inFile)
{
    // The executable and the bundle come first, then the caller's arguments. argv points into the
    // strings of `all`, which stay alive through execv.
    std::vector<std::string> all { QRV_RENDER_EXE, "--plugin", QRV_VST3_BUNDLE };
    all.insert (all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // The parent returns at once without waiting; a caller must pass the pid to waitForExit to
    // collect the exit status.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int out = ::open (outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open (errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The three files are opened in the child, so each run truncates its own logs. dup2 then
        // puts them on descriptors 0, 1 and 2.
        const int in = ::open (inFile.c_str(), O_RDONLY);
        ::dup2 (in, 0);
        ::dup2 (out, 1);
        ::dup2 (err, 2);
        if (fileSizeLimit > 0)
        {
            // A write past the limit then fails with EFBIG instead of ending the process.
            ::signal (SIGXFSZ, SIG_IGN);
            // Soft and hard limits are both set, so the renderer cannot raise the limit again.
            const rlimit limit { (rlim_t) fileSizeLimit, (rlim_t) fileSizeLimit };
            ::setrlimit (RLIMIT_FSIZE, &limit);
        }
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }
    return pid;
}

int waitForExit (pid_t pid)
{
    int status = 0;
    ::waitpid (pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do; SIGKILL (9)
    // gives 137.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

RunResult runRender (const std::vector<std::string>& args, long fileSizeLimit, const std::string& inFile)
{
    // The log folder outlives the child and the two reads, and is removed when the function
    // returns.
    const ScratchFolder logs;
    RunResult r;
    r.exitCode = waitForExit (startRender (args, logs / "out", logs / "err", fileSizeLimit, inFile));
    r.out = readBytes (logs / "out");
    r.err = readBytes (logs / "err");
    return r;
}

RunResult runShell (const std::string& commandLine, const ScratchFolder& folder)
{
    const ScratchFolder bin;
    {
        // The inner scope closes the stream so the script is complete on disk before it is made
        // executable and run. Paths are single-quoted, and "$@" passes each argument through
        // unchanged.
        std::ofstream wrapper (bin / "qrv-render");
        wrapper << "#!/bin/sh\nexec '" << QRV_RENDER_EXE << "' --plugin '" << QRV_VST3_BUNDLE << "' \"$@\"\n";
    }
    // Without perm_options this replaces the mode, leaving the script as owner read, write and
    // execute only.
    fs::permissions (bin / "qrv-render", fs::perms::owner_all);

    const ScratchFolder logs;
    // The wrapper folder goes first so its qrv-render is found before any installed one. If PATH
    // is unset, a minimal default stands in.
    const std::string path = bin.path + ":" + (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin");
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int out = ::open ((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open ((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open ("/dev/null", O_RDONLY);
        ::dup2 (in, 0);
        ::dup2 (out, 1);
        ::dup2 (err, 2);
        ::setenv ("PATH", path.c_str(), 1);
        // A failed chdir exits with 126 before bash starts, keeping it apart from 127 for a failed
        // exec.
        if (::chdir (folder.path.c_str()) != 0)
            ::_exit (126);
        ::execl ("/bin/bash", "bash", "-c", commandLine.c_str(), (char*) nullptr);
        ::_exit (127);
    }
    RunResult r;
    r.exitCode = waitForExit (pid);
    r.out = readBytes (logs / "out");
    r.err = readBytes (logs / "err");
    return r;
}

bool haveProgram (const std::string& name)
{
    // The name is single-quoted for /bin/sh; the exit status is 0 only when command -v found it.
    const std::string command = "command -v '" + name + "' >/dev/null 2>&1";
    return std::system (command.c_str()) == 0;
}

Audio processDirectly (const Audio& input, const Knobs& knobs)
{
    PreampAudioProcessor processor;
    // Knob values are plain units, mapped to the parameter's 0 to 1 range; setValueNotifyingHost
    // applies them as a host change would.
    auto set = [&processor] (const char* id, float plain)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    set (ParameterIDs::preampEnabled, knobs.tube ? 1.0f : 0.0f);
    set (ParameterIDs::mix, knobs.eq);
    set (ParameterIDs::input, knobs.inputDb);
    set (ParameterIDs::output, knobs.outputDb);

    // One input and one output bus share the layout: mono for one channel and stereo otherwise.
    const auto set1 = input.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set1);
    layout.outputBuses.add (set1);
    EXPECT_TRUE (processor.setBusesLayout (layout));
    processor.setRateAndBufferSizeDetails (input.sampleRate, renderBlockSize);
    processor.prepareToPlay (input.sampleRate, renderBlockSize);

    // The copy gives the output the input's rate, channel count and size; each sample is then
    // overwritten block by block.
    Audio out = input;
    const auto frames = input.frames();
    juce::AudioBuffer<float> block (input.channels, renderBlockSize);
    juce::MidiBuffer midi;
    for (std::int64_t start = 0; start < frames; start += renderBlockSize)
    {
        // The last block is shorter; with 1000 frames and blocks of 512 they run 512 then 488.
        const int n = (int) std::min<std::int64_t> (renderBlockSize, frames - start);
        // The view reuses block's memory with only n samples, so each block needs no allocation
        // and processBlock sees the short length.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), input.channels, n);
        for (int c = 0; c < input.channels; ++c)
            for (int i = 0; i < n; ++i)
                view.setSample (c, i, input.interleaved[(std::size_t) ((start + i) * input.channels + c)]);
        processor.processBlock (view, midi);
        for (int c = 0; c < input.channels; ++c)
            for (int i = 0; i < n; ++i)
                out.interleaved[(std::size_t) ((start + i) * input.channels + c)] = view.getSample (c, i);
    }
    return out;
}
} // namespace rendertest
