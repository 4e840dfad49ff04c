// The live-microphone configuration (packaging/qrv-vocal-preamp-mic.conf) run as a user runs it,
// `pipewire -c qrv-vocal-preamp-mic.conf` found in the user's PipeWire folder, against a private
// headless PipeWire daemon (a runtime folder and socket of the test's own, the timer driver, no
// session manager). A voice-like phrase is played into the chain and recorded from the virtual
// microphone by qrv_play_record, which drives the graph itself so that no block is lost; the
// recording must equal qrv-render's output with the same knobs, sample for sample, once the
// offset at which PipeWire started recording is found.

#include "../lv2/SpawnedProcess.h"
#include "../lv2/SpokenTake.h"
#include "../lv2/WavFile.h"
#include "../lv2/WorkFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// Silence played after the phrase, so that a chain that answers a cycle late still delivers all.
constexpr int tailFrames = 8192;
const std::string configName = "qrv-vocal-preamp-mic.conf";
const std::string micNode = "qrv_vocal_preamp", captureNode = "capture.qrv_vocal_preamp";

juce::File workFolder()
{
    static const auto folder = makeWorkFolder ("qrv-pipewire-");
    return folder;
}

std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }
std::string logFile() { return pathOf (workFolder().getChildFile ("tools.log")); }

// A program's standard output and error, or nothing if it failed or did not end in time.
std::optional<juce::String> outputOf (const std::vector<std::string>& command, double seconds = 10.0)
{
    const auto file = workFolder().getChildFile ("output.txt");
    file.deleteFile();
    if (runProgram (command, seconds, pathOf (file)) != 0)
        return std::nullopt;
    return file.loadFileAsString();
}

bool waitFor (const std::function<bool()>& condition, double seconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (condition())
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}

bool hasPorts (const char* listOption, const std::vector<std::string>& ports)
{
    const auto listed = outputOf ({ "pw-link", listOption });
    if (! listed)
        return false;
    for (const auto& port : ports)
        if (! listed->contains (port + "\n"))
            return false;
    return true;
}

bool onPath (const char* program)
{
    return runProgram ({ "sh", "-c", std::string ("command -v ") + program }, 5.0) == 0;
}

// The knobs as qrv-render names them, by the LV2 control ports' symbols.
struct Knob
{
    const char* symbol;
    const char* option;
};
constexpr Knob knobs[] { { "preampEnabled", "--tube" }, { "mix", "--eq" }, { "input", "--input" }, { "output", "--output" } };

using Settings = std::map<std::string, double>;

// The `control = { symbol = value ... }` block of the configuration's plug-in node.
Settings settingsInConfig (const juce::String& config)
{
    juce::String text;
    for (const auto& line : juce::StringArray::fromLines (config))
        text << line.upToFirstOccurrenceOf ("#", false, false) << "\n";

    Settings settings;
    for (auto at = text.indexOf ("control"); at >= 0; at = text.indexOf (at + 1, "control"))
    {
        const auto rest = text.substring (at + 7).trimStart();
        if (! rest.startsWith ("=") || ! rest.substring (1).trimStart().startsWith ("{"))
            continue;
        const auto block = rest.fromFirstOccurrenceOf ("{", false, false).upToFirstOccurrenceOf ("}", false, false);
        for (const auto& line : juce::StringArray::fromLines (block))
            if (line.contains ("="))
                settings[line.upToFirstOccurrenceOf ("=", false, false).trim().toStdString()] =
                    line.fromFirstOccurrenceOf ("=", false, false).trim().getDoubleValue();
        break;
    }
    return settings;
}

// The run-time example in the file's comment, `pw-cli set-param <node> Props '<object>'`: the node
// and the object.
std::pair<std::string, std::string> runtimeExample (const juce::String& config)
{
    for (const auto& line : juce::StringArray::fromLines (config))
        if (line.contains ("pw-cli set-param"))
        {
            const auto words = line.fromFirstOccurrenceOf ("set-param", false, false).trim();
            return { words.upToFirstOccurrenceOf (" ", false, false).toStdString(),
                     line.fromFirstOccurrenceOf ("'", false, false).upToLastOccurrenceOf ("'", false, false).toStdString() };
        }
    return {};
}

// The values in a Props object for the chain: `{ params = [ "qrv:<symbol>" <value> ... ] }`.
Settings settingsInProps (const juce::String& props)
{
    juce::StringArray tokens;
    tokens.addTokens (props.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false), " ", "\"");
    tokens.removeEmptyStrings();
    Settings settings;
    for (int i = 0; i + 1 < tokens.size(); i += 2)
        settings[tokens[i].unquoted().fromFirstOccurrenceOf ("qrv:", false, false).toStdString()] = tokens[i + 1].getDoubleValue();
    return settings;
}

std::vector<std::string> renderOptions (const Settings& settings)
{
    std::vector<std::string> options;
    for (const auto& knob : knobs)
    {
        const auto value = settings.at (knob.symbol);
        options.push_back (knob.option);
        options.push_back (std::string (knob.option) == "--tube" ? (value >= 0.5 ? "on" : "off") : juce::String (value).toStdString());
    }
    return options;
}

// A spoken phrase (SpokenTake.h), loud enough to drive the tube. Its first sample is made not
// silent, so that the first non-zero output marks where the phrase starts; its near-silent gaps
// between words are where an output that depends on the graph's quantum would show. Its length.
int writePhrase (const juce::File& file)
{
    if (! writeSpokenTake (file, -3.0, logFile()))
        return 0;

    auto phrase = readWav (file);
    phrase.setSample (0, 0, 0.25f);
    return writeFloatWav (file, phrase, sampleRate) ? phrase.getNumSamples() : 0;
}

int firstNonZero (const juce::AudioBuffer<float>& buffer)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (buffer.getSample (channel, n) != 0.0f)
                return n;
    return -1;
}

// Does the LV2 offer the knobs as control ports? filter-chain sets nothing else.
bool lv2HasControlPorts()
{
    const auto ttl = juce::File (QRV_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    for (const auto& knob : knobs)
        if (! ttl.contains ("lv2:symbol \"" + juce::String (knob.symbol) + "\""))
            return false;
    return true;
}

class FilterChain : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const auto* program : { "pipewire", "pw-cli", "pw-link" })
            if (! onPath (program))
                missing = std::string ("PipeWire is not installed (no ") + program + "; packages pipewire and pipewire-bin): skipped";
        if (missing.empty() && ! lv2HasControlPorts())
            missing = "the LV2 has no control ports for the knobs, and filter-chain sets nothing else: skipped";
        if (! missing.empty())
            return;

        // Everything private: runtime folder and socket, home, and the configuration folder where
        // the user's copy of the file lives.
        const auto runtime = workFolder().getChildFile ("runtime");
        runtime.createDirectory();
        runtime.setExecutePermission (true);
        const auto config = workFolder().getChildFile ("config/pipewire");
        config.createDirectory();
        juce::File (QRV_MIC_CONFIG).copyFileTo (config.getChildFile (configName));
        const auto home = workFolder().getChildFile ("home");
        home.createDirectory();

        setenv ("XDG_RUNTIME_DIR", pathOf (runtime).c_str(), 1);
        setenv ("XDG_CONFIG_HOME", pathOf (workFolder().getChildFile ("config")).c_str(), 1);
        setenv ("HOME", pathOf (home).c_str(), 1);
        setenv ("LV2_PATH", pathOf (juce::File (QRV_LV2_BUNDLE).getParentDirectory()).c_str(), 1);
        unsetenv ("PIPEWIRE_CONFIG_DIR");
        unsetenv ("DISPLAY");

        const auto coreName = "qrv-test-" + std::to_string (getpid());
        setenv ("PIPEWIRE_CORE", coreName.c_str(), 1);
        daemon = new SpawnedProcess ({ "pipewire", "-c", QRV_TEST_DAEMON_CONFIG }, logFile());
        unsetenv ("PIPEWIRE_CORE");
        setenv ("PIPEWIRE_REMOTE", coreName.c_str(), 1);
        daemonReady = waitFor ([] { return outputOf ({ "pw-cli", "info", "0" }).has_value(); }, 20.0);

        phraseFrames = writePhrase (workFolder().getChildFile ("phrase.wav"));
    }

    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
        removeWorkFolderUnlessFailed (workFolder());
    }

    void SetUp() override
    {
        if (! missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE (daemonReady) << "the PipeWire daemon did not start; see " << logFile();
        ASSERT_GT (phraseFrames, 0) << "no spoken phrase (espeak-ng and sox); see " << logFile();
    }

    // Starts the configuration in a process of its own, as a user does, gives its two nodes
    // ports (a session manager's work), sets `props` (if any) on the node as the file's comment
    // says, plays the phrase through it and returns the recording.
    static juce::AudioBuffer<float> playThroughChain (const std::string& props, int quantum)
    {
        SpawnedProcess chain ({ "pipewire", "-c", configName }, logFile());
        if (! waitFor ([&] { return ! chain.isRunning() || (nodeExists (micNode) && nodeExists (captureNode)); }, 30.0)
            || ! chain.isRunning())
        {
            ADD_FAILURE() << "the chain's nodes did not appear; see " << logFile();
            return {};
        }

        const std::string format = R"("format": { "mediaType": "audio", "mediaSubtype": "raw", "format": "F32P", "rate": 48000, "channels": 2, "position": [ "FL", "FR" ] })";
        EXPECT_EQ (runProgram ({ "pw-cli", "set-param", captureNode, "PortConfig", R"({ "direction": "Input", "mode": "dsp", )" + format + " }" }, 10.0, logFile()), 0);
        EXPECT_EQ (runProgram ({ "pw-cli", "set-param", micNode, "PortConfig", R"({ "direction": "Output", "mode": "dsp", )" + format + " }" }, 10.0, logFile()), 0);

        if (! props.empty())
        {
            EXPECT_EQ (runProgram ({ "pw-cli", "set-param", captureNode, "Props", props }, 10.0, logFile()), 0);
            EXPECT_TRUE (waitFor ([&] { return propsShow (settingsInProps (props)); }, 10.0)) << "the chain did not take " << props;
        }

        const auto recording = workFolder().getChildFile ("recording.wav");
        recording.deleteFile();
        SpawnedProcess player ({ QRV_PLAY_RECORD, pathOf (workFolder().getChildFile ("phrase.wav")), pathOf (recording), std::to_string (tailFrames),
                                 std::to_string (quantum) },
                               logFile());

        const std::vector<std::string> outputs { "qrv-test-player:output_FL", "qrv-test-player:output_FR", micNode + ":capture_FL", micNode + ":capture_FR" };
        const std::vector<std::string> inputs { captureNode + ":input_FL", captureNode + ":input_FR", "qrv-test-recorder:input_FL", "qrv-test-recorder:input_FR" };
        if (! waitFor ([&] { return hasPorts ("-o", outputs) && hasPorts ("-i", inputs); }, 20.0))
        {
            ADD_FAILURE() << "the ports did not appear; see " << logFile();
            return {};
        }
        for (size_t i = 0; i < outputs.size(); ++i)
            EXPECT_EQ (runProgram ({ "pw-link", outputs[i], inputs[i] }, 10.0, logFile()), 0) << outputs[i];

        EXPECT_TRUE (player.sendSignal (SIGUSR1));
        EXPECT_EQ (player.waitForExit (120.0), 0) << "see " << logFile();
        return readWav (recording);
    }

    static bool nodeExists (const std::string& name)
    {
        const auto nodes = outputOf ({ "pw-cli", "ls", "Node" });
        return nodes && nodes->contains ("node.name = \"" + name + "\"");
    }

    // pw-cli enum-params lists the chain's values as String "qrv:<symbol>" then Float <value>, on
    // its input node (the virtual microphone's node takes them too, but does not list them).
    static bool propsShow (const Settings& values)
    {
        const auto props = outputOf ({ "pw-cli", "enum-params", captureNode, "Props" });
        if (! props)
            return false;
        for (const auto& [symbol, value] : values)
        {
            const auto after = props->fromFirstOccurrenceOf ("String \"qrv:" + symbol + "\"", false, false);
            if (after.isEmpty() || std::abs (after.fromFirstOccurrenceOf ("Float", false, false).getDoubleValue() - value) > 1.0e-6)
                return false;
        }
        return true;
    }

    static juce::AudioBuffer<float> render (const Settings& settings)
    {
        const auto output = workFolder().getChildFile ("rendered.wav");
        std::vector<std::string> command { QRV_RENDER_EXE, "--plugin", QRV_VST3_BUNDLE, "--bits", "32f", "--force", "-q" };
        for (const auto& option : renderOptions (settings))
            command.push_back (option);
        command.insert (command.end(), { "-o", pathOf (output), pathOf (workFolder().getChildFile ("phrase.wav")) });
        EXPECT_EQ (runProgram (command, 60.0, logFile()), 0) << "qrv-render failed; see " << logFile();
        return readWav (output);
    }

    static std::string missing;
    static SpawnedProcess* daemon;
    static bool daemonReady;
    static int phraseFrames;
};

std::string FilterChain::missing;
SpawnedProcess* FilterChain::daemon = nullptr;
bool FilterChain::daemonReady = false;
int FilterChain::phraseFrames = 0;

TEST (FilterChainConfig, NamesTheProductsLv2AndSetsEveryKnob)
{
    const auto config = juce::File (QRV_MIC_CONFIG).loadFileAsString();
    const auto settings = settingsInConfig (config);
    for (const auto& knob : knobs)
        EXPECT_EQ (settings.count (knob.symbol), 1u) << knob.symbol;
    EXPECT_TRUE (config.contains ("\"" QRV_LV2_URI "\""));
    EXPECT_TRUE (config.contains ("media.class = Audio/Source"));
    EXPECT_TRUE (config.contains ("node.description = \"QRV Vocal Preamp\""));
}

// The file's own knobs, then knobs changed at run time: with the command in the file's comment,
// and the tube switch.
TEST_F (FilterChain, RecordingEqualsQrvRenderSampleForSample)
{
    const auto config = juce::File (QRV_MIC_CONFIG).loadFileAsString();
    const auto inFile = settingsInConfig (config);
    const auto [exampleNode, exampleProps] = runtimeExample (config);
    ASSERT_EQ (exampleNode, captureNode) << "the file's comment shows no pw-cli set-param for the chain";

    // The graph's cycle (quantum) is the block size the plug-in gets: the output must not depend on it.
    struct Case
    {
        const char* name;
        std::string props;
        int quantum;
    };
    const Case cases[] {
        { "the knobs in the file", {}, 1024 },
        { "the knobs in the file, cycles of 256", {}, 256 },
        { "the knobs in the file, cycles of 512", {}, 512 },
        { "the knobs changed at run time by the comment's example", exampleProps, 1024 },
        { "the tube switched off at run time", R"({ params = [ "qrv:preampEnabled" 0.0 ] })", 1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = inFile;
        for (const auto& [symbol, value] : settingsInProps (c.props))
            settings[symbol] = value;

        const auto recorded = playThroughChain (c.props, c.quantum);
        const auto rendered = render (settings);
        ASSERT_EQ (rendered.getNumSamples(), phraseFrames) << "see " << logFile();
        ASSERT_EQ (recorded.getNumChannels(), 2) << "no recording; see " << logFile();
        ASSERT_GE (recorded.getNumSamples(), phraseFrames + tailFrames);

        // Where PipeWire started recording: the phrase's first sample is not silent, and before it
        // the chain was fed nothing but silence, which the preamp turns into exact silence.
        const auto offset = firstNonZero (recorded) - firstNonZero (rendered);
        ASSERT_EQ (firstNonZero (rendered), 0);
        ASSERT_GE (offset, 0) << "the recording is silent";
        // One cycle late, which also shows that the graph ran in cycles of the size asked for.
        EXPECT_EQ (offset, c.quantum) << "the chain's output did not come exactly one cycle late";
        ASSERT_LE (offset + phraseFrames, recorded.getNumSamples());

        int mismatches = 0, firstMismatch = -1;
        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < phraseFrames; ++n)
            {
                const auto difference = std::abs (recorded.getSample (channel, offset + n) - rendered.getSample (channel, n));
                if (difference != 0.0f)
                {
                    ++mismatches;
                    largest = std::max (largest, difference);
                    if (firstMismatch < 0)
                        firstMismatch = n;
                }
            }
        std::printf ("%s: recorded %d frames late, %d of %d samples differ\n", c.name, offset, mismatches, 2 * phraseFrames);
        EXPECT_EQ (mismatches, 0) << "recorded at offset " << offset << ": first difference at frame " << firstMismatch
                                  << ", largest " << largest;
    }
}
} // namespace
