// The built LV2 bundle in Debian's reference host, jalv (console), on a JACK server of the test's
// own with the dummy driver: a tone is played into it with jack-play and its output recorded with
// jack-record, with parameters set on jalv's command line.

#include "SpawnedProcess.h"
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double toneHz = 1000.0;
constexpr float toneLevel = 0.3f;
const std::string clientName = "qrvfx";

juce::File workFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("qrv-jalv-" + juce::String (getpid()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

std::string logFile() { return workFolder().getChildFile ("tools.log").getFullPathName().toStdString(); }

void writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> tone (2, static_cast<int> (sampleRate / 2));
    for (int n = 0; n < tone.getNumSamples(); ++n)
        for (int channel = 0; channel < 2; ++channel)
            tone.setSample (channel, n, toneLevel * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * toneHz * n / sampleRate)));

    ASSERT_TRUE (writeFloatWav (file, tone, sampleRate));
}

// The steady middle half of the tone in a recording (left channel): its start and end, where
// filters ring, stay out of the measurement.
std::vector<double> steadyPart (const juce::AudioBuffer<float>& buffer)
{
    int first = -1, last = -1;
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        if (std::abs (buffer.getSample (0, n)) > 0.01f)
        {
            if (first < 0)
                first = n;
            last = n;
        }

    std::vector<double> part;
    if (first < 0)
        return part;

    const auto quarter = (last - first) / 4;
    for (int n = first + quarter; n < last - quarter; ++n)
        part.push_back (buffer.getSample (0, n));
    return part;
}

// The amplitude of one frequency in a signal: Goertzel over a Hann window, whose side lobes keep
// a strong fundamental from leaking into a harmonic's bin.
double levelAt (const std::vector<double>& signal, double hz)
{
    const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
    const auto size = static_cast<double> (signal.size());
    double s1 = 0.0, s2 = 0.0;
    for (size_t n = 0; n < signal.size(); ++n)
    {
        const auto hann = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * static_cast<double> (n) / size);
        const auto s0 = hann * signal[n] + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const auto power = s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2;
    return 4.0 * std::sqrt (std::max (power, 0.0)) / size;
}

double toDb (double x) { return 20.0 * std::log10 (x); }

// The tone's level and its third harmonic's level relative to it (dB), each the median over six
// pieces of the steady part, so that a dropout on a busy machine cannot decide the result.
struct Levels
{
    double fundamental, harmonicDb;
};

Levels measure (const juce::AudioBuffer<float>& recording)
{
    const auto steady = steadyPart (recording);
    constexpr size_t pieces = 6;
    std::vector<double> fundamentals, harmonics;

    for (size_t i = 0; i < pieces && steady.size() >= pieces * 1000; ++i)
    {
        const auto length = steady.size() / pieces;
        const std::vector<double> piece (steady.begin() + static_cast<std::ptrdiff_t> (i * length),
                                         steady.begin() + static_cast<std::ptrdiff_t> ((i + 1) * length));
        fundamentals.push_back (levelAt (piece, toneHz));
        harmonics.push_back (toDb (levelAt (piece, 3 * toneHz) / fundamentals.back()));
    }

    if (fundamentals.empty())
        return { 0.0, 0.0 };

    const auto median = [] (std::vector<double> values) {
        std::nth_element (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    return { median (fundamentals), median (harmonics) };
}

bool waitForPorts (const std::string& pattern, double seconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    const auto output = workFolder().getChildFile ("ports.txt");
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        output.deleteFile();
        if (runProgram ({ "jack_lsp" }, 5.0, output.getFullPathName().toStdString()) == 0
            && output.loadFileAsString().contains (pattern))
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}

// A JACK server with the dummy driver and a name of its own, for the whole suite.
class JalvSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const auto serverName = "qrv-test-" + std::to_string (getpid());
        setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        if (const auto* display = std::getenv ("DISPLAY"))
            xDisplay = display; // for the editor test, which with-xvfb.sh runs
        unsetenv ("DISPLAY");  // headless, as on a build machine
        setenv ("LV2_PATH", juce::File (QRV_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);

        server = new SpawnedProcess ({ "jackd", "-n", serverName, "--no-realtime", "-d", "dummy", "-r",
                                       std::to_string (static_cast<int> (sampleRate)), "-p", "1024" },
                                     logFile());
        serverReady = waitForPorts ("", 10.0);
        writeTone (workFolder().getChildFile ("tone.wav"));
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;

        // The tools' log and the recordings stay for a look when something failed.
        if (const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite(); suite != nullptr && suite->Failed())
            std::printf ("kept %s\n", workFolder().getFullPathName().toRawUTF8());
        else
            workFolder().deleteRecursively();
    }

    // Runs the plug-in in jalv with the given control settings, plays the tone through it and
    // returns what came out.
    static juce::AudioBuffer<float> record (const std::vector<std::string>& controls)
    {
        // jalv sets what -c names on the control port with that symbol, before the first block.
        std::vector<std::string> command { "jalv", "-x", "-n", clientName };
        for (const auto& control : controls)
        {
            command.push_back ("-c");
            command.push_back (control);
        }
        command.push_back (QRV_LV2_URI);

        SpawnedProcess jalv (command, logFile());
        if (! waitForPorts (clientName + ":audio_out_2", 15.0))
        {
            ADD_FAILURE() << "jalv did not appear on the server; see " << logFile();
            return {};
        }

        const auto recording = workFolder().getChildFile ("recording.wav");
        recording.deleteFile();
        SpawnedProcess recorder ({ "jack-record", "-b", "32768", "-n", "2", "-t", "2", "-p", clientName + ":audio_out_%d",
                                   recording.getFullPathName().toStdString() },
                                 logFile());
        if (! waitForPorts ("jack-record", 5.0))
            ADD_FAILURE() << "jack-record did not start";

        setenv ("JACK_PLAY_CONNECT_TO", (clientName + ":audio_in_%d").c_str(), 1);
        EXPECT_EQ (runProgram ({ "jack-play", workFolder().getChildFile ("tone.wav").getFullPathName().toStdString() },
                               10.0, logFile()),
                   0);
        EXPECT_EQ (recorder.waitForExit (10.0), 0);
        return readWav (recording);
    }

    static SpawnedProcess* server;
    static bool serverReady;
    static std::string xDisplay;
};

SpawnedProcess* JalvSession::server = nullptr;
bool JalvSession::serverReady = false;
std::string JalvSession::xDisplay;

TEST_F (JalvSession, ProcessesAToneAndTakesParametersFromTheCommandLine)
{
    ASSERT_TRUE (serverReady) << "the JACK server did not start; see " << logFile();

    const auto defaults = record ({});
    ASSERT_GT (defaults.getNumSamples(), static_cast<int> (sampleRate)) << "no recording; see " << logFile();

    for (int channel = 0; channel < defaults.getNumChannels(); ++channel)
        for (int n = 0; n < defaults.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (defaults.getSample (channel, n)));

    // Not silent, and not the tone played in: the tube, on by default, adds harmonics.
    const auto tubeOn = measure (defaults);
    ASSERT_GT (tubeOn.fundamental, 0.01) << "silence";
    EXPECT_GT (tubeOn.harmonicDb, -50.0);

    struct Row
    {
        const char* control;
        std::optional<double> fundamentalDb; // relative to the defaults
        bool harmonics;
    };

    const Row rows[] {
        { "output=10", -10.0, true },           // 10 dB of output attenuation
        { "preampEnabled=0", std::nullopt, false }, // tube off: clean
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control);
        const auto changed = record ({ row.control });
        ASSERT_GT (changed.getNumSamples(), 0);
        const auto levels = measure (changed);
        ASSERT_GT (levels.fundamental, 0.001) << "silence";

        if (row.fundamentalDb.has_value())
        {
            EXPECT_NEAR (toDb (levels.fundamental / tubeOn.fundamental), *row.fundamentalDb, 0.2);
        }

        if (row.harmonics)
            EXPECT_GT (levels.harmonicDb, -50.0);
        else
            EXPECT_LT (levels.harmonicDb, -80.0);
    }
}
} // namespace

// jalv's GTK host embeds the editor in its window, which takes the editor's size at 65 %
// (jalv's own controls would make another). Registered to run under with-xvfb.sh.
TEST_F (JalvSession, Gtk3HostEmbedsTheEditor)
{
    ASSERT_TRUE (serverReady) << "the JACK server did not start; see " << logFile();
    ASSERT_FALSE (xDisplay.empty()) << "needs an X server: run under tests/lv2/with-xvfb.sh";

    setenv ("DISPLAY", xDisplay.c_str(), 1);
    SpawnedProcess jalv ({ "jalv.gtk3", "-n", clientName, QRV_LV2_URI }, logFile());
    unsetenv ("DISPLAY");

    const auto windows = workFolder().getChildFile ("windows.txt");
    const juce::String editorWindow = "\"QRV Vocal Preamp\": (\"jalv.gtk3\" \"Jalv.gtk3\")  486x465";
    bool shown = false;
    for (int attempt = 0; attempt < 100 && ! shown; ++attempt)
    {
        juce::Thread::sleep (200);
        windows.deleteFile();
        runProgram ({ "sh", "-c", "DISPLAY=" + xDisplay + " xwininfo -root -tree" }, 5.0, windows.getFullPathName().toStdString());
        shown = windows.loadFileAsString().contains (editorWindow);
    }

    EXPECT_TRUE (shown) << "no window " << editorWindow << " in\n" << windows.loadFileAsString() << "see " << logFile();
    EXPECT_TRUE (waitForPorts (clientName + ":audio_out_2", 5.0)) << "jalv.gtk3 is not on the server";
    EXPECT_TRUE (jalv.isRunning());
}
