// A hostile host: loads the built bundle through the framework's VST3 host layer and, for a bounded
// time, processes audio while it automates every parameter (Bypass too), changes the sample rate
// and block size, feeds bursts of NaN, infinity and denormals, saves and restores state mid-stream
// and, when a display is available, opens and closes the editor between blocks.
//
// After every block it checks that every parameter is finite and in 0..1, and that the output is
// finite once bad input has stopped: the block after the last bad one and the next may still carry
// it, every later block must not. Exits non-zero on any failure.
//
// Usage: qrv_stress_host [--seconds N] [--seed N] [--bundle PATH] [--no-editor]
#include "PluginHost.h"
#include "XlibSetup.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Defaults: run 30 seconds with seed 1 against the built bundle, editor allowed.
struct Options
{
    double seconds = 30.0;
    juce::int64 seed = 1;
    juce::String bundle = PluginHost::builtBundlePath();
    bool editor = true;
};

// Unknown arguments and a flag without a value are ignored; a non-numeric --seconds reads as 0, so
// no block runs.
Options parseOptions (const juce::StringArray& args)
{
    Options options;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--seconds" && i + 1 < args.size())
            options.seconds = args[++i].getDoubleValue();
        else if (args[i] == "--seed" && i + 1 < args.size())
            options.seed = args[++i].getLargeIntValue();
        else if (args[i] == "--bundle" && i + 1 < args.size())
            options.bundle = args[++i];
        else if (args[i] == "--no-editor")
            options.editor = false;
    }

    return options;
}

// Drives one plug-in from a seeded juce::Random, so a seed repeats the same sequence of host
// actions and inputs, though the number of blocks depends on elapsed time.
class StressRun
{
public:
    StressRun (juce::AudioPluginInstance& pluginToUse, const Options& optionsToUse, bool canOpenEditor)
        : plugin (pluginToUse), options (optionsToUse), random (optionsToUse.seed), editorAllowed (canOpenEditor)
    {
    }

    int run()
    {
        // Starts from 48 kHz and 512 samples, the settings main loads the plug-in with.
        prepare (48000.0, 512);
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };

        // Stops at the time limit or after 20 failures, whichever comes first.
        while (elapsed() < options.seconds && failures < maxReportedFailures)
        {
            hostStep();
            processOneBlock();
        }

        closeEditor();
        plugin.releaseResources();

        std::printf ("stress: %lld blocks, %lld samples, %d preparations, %d parameter changes, "
                     "%d bad-input blocks, %d state saves, %d state loads, %d editor openings, %d failures\n",
                     blockIndex, samplesProcessed, preparations, parameterChanges, badInputBlocks, stateSaves,
                     stateLoads, editorOpenings, failures);
        // Exit code 1 on any failure; main uses 2 for a plug-in that fails to load.
        return failures == 0 ? 0 : 1;
    }

private:
    static constexpr int maxBlockSize = 4096;
    static constexpr int maxReportedFailures = 20;

    void prepare (double sampleRate, int blockSize)
    {
        // Releases before preparing again, as a host does when it changes rate or block size.
        plugin.releaseResources();
        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
        currentRate = sampleRate;
        preparedBlockSize = blockSize;
        ++preparations;
    }

    // Everything a host does between two blocks, each with its own odds.
    void hostStep()
    {
        // About one step in 400 re-prepares: half the time at a listed rate, otherwise anywhere in
        // 8 kHz..384 kHz, with a block size of 1..4096.
        if (random.nextInt (400) == 0)
        {
            static constexpr double commonRates[] { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0,
                                                    88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
            const auto rate = random.nextBool() ? commonRates[random.nextInt (std::size (commonRates))]
                                                : 8000.0 + random.nextDouble() * (384000.0 - 8000.0);
            prepare (rate, 1 + random.nextInt (maxBlockSize));
        }

        // Zero to three parameter changes per step.
        for (auto changes = random.nextInt (4); --changes >= 0;)
            changeAParameter();

        if (random.nextInt (150) == 0)
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);
            // An index past the end appends, so the array holds at most four states and fills in
            // arrival order before slots are overwritten.
            savedStates.set (random.nextInt (4), state);
            ++stateSaves;
        }

        // Restores any saved state, possibly one saved at another rate, block size or set of
        // parameter values.
        if (random.nextInt (150) == 0 && ! savedStates.isEmpty())
        {
            const auto& state = savedStates.getReference (random.nextInt (savedStates.size()));
            plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            ++stateLoads;
        }

        if (editorAllowed && random.nextInt (300) == 0)
            editorWindow == nullptr ? openEditor() : closeEditor();
    }

    void changeAParameter()
    {
        const auto& parameters = plugin.getParameters();
        auto* parameter = parameters[random.nextInt (parameters.size())];

        // Mostly anywhere, sometimes the ends of the range, where steps and clamping matter most.
        const auto choice = random.nextInt (10);
        // 10% exactly 0, 10% exactly 1, otherwise uniform in 0..1.
        const auto value = choice == 0 ? 0.0f : choice == 1 ? 1.0f : random.nextFloat();

        // Wrapped in a gesture, as host automation is.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
        ++parameterChanges;
    }

    // 10% one sample, 10% exactly the prepared size, 10% larger than prepared, 70% anything from 1
    // up to it; with 512 prepared, the larger case gives 513..4608, capped at 8192.
    int nextBlockSize()
    {
        switch (random.nextInt (10))
        {
            case 0: return 1;
            case 1: return preparedBlockSize;
            case 2: return juce::jmin (maxBlockSize * 2, preparedBlockSize + 1 + random.nextInt (maxBlockSize)); // more than prepared
            default: return 1 + random.nextInt (preparedBlockSize);
        }
    }

    // Test signal: a sine or noise at a random level, sometimes with a burst of bad samples.
    bool fillInput (juce::AudioBuffer<float>& buffer)
    {
        // Level 10^(-3r) for r in 0..1, so between 0.001 and 1, i.e. -60 dB to 0 dB.
        const auto level = std::pow (10.0f, -3.0f * random.nextFloat());
        // A frequency of 50..5050 Hz, drawn again each block, as radians per sample at the current
        // rate.
        const auto step = juce::MathConstants<double>::twoPi * (50.0 + 5000.0 * random.nextDouble()) / currentRate;
        const auto noise = random.nextBool();

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, noise ? level * (random.nextFloat() * 2.0f - 1.0f)
                                                    : level * static_cast<float> (std::sin ((phase + i) * step)));

        // Advances the phase by the block length so that sine blocks continue in time, though the
        // frequency can jump between blocks.
        phase += buffer.getNumSamples();

        // About one block in 60 starts a burst lasting 1..5 blocks, counting this one.
        if (burstBlocksLeft == 0 && random.nextInt (60) == 0)
            burstBlocksLeft = 1 + random.nextInt (5);

        if (burstBlocksLeft == 0)
            return false;

        --burstBlocksLeft;
        static constexpr float badValues[] { std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::denorm_min(),
                                             -1.0e-40f };
        bool anyNonFinite = false;

        // Writes 1..numSamples bad samples at random positions, which may overlap.
        for (auto count = 1 + random.nextInt (buffer.getNumSamples()); --count >= 0;)
        {
            const auto value = badValues[random.nextInt (std::size (badValues))];
            buffer.setSample (random.nextInt (buffer.getNumChannels()), random.nextInt (buffer.getNumSamples()), value);
            anyNonFinite = anyNonFinite || ! std::isfinite (value);
        }

        // A burst of denormals only returns false, so it does not delay the output check.
        return anyNonFinite;
    }

    void processOneBlock()
    {
        // One buffer holds both input and output, so it gets the larger of the two channel counts.
        const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        currentBlockSize = nextBlockSize();
        juce::AudioBuffer<float> buffer (numChannels, currentBlockSize);
        juce::MidiBuffer midi;

        if (fillInput (buffer))
        {
            lastBadInputBlock = blockIndex;
            ++badInputBlocks;
        }

        plugin.processBlock (buffer, midi);
        checkAfterBlock (buffer);

        samplesProcessed += buffer.getNumSamples();
        ++blockIndex;

        if (editorWindow != nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    void checkAfterBlock (const juce::AudioBuffer<float>& buffer)
    {
        // With the last bad input in block 10, blocks 11 and 12 are not checked and block 13 is;
        // the starting value of -10 means checks begin at block 0.
        if (blockIndex > lastBadInputBlock + 2)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                    {
                        fail ("output " + juce::String (buffer.getSample (channel, i)) + " at channel " + juce::String (channel)
                              + ", sample " + juce::String (i));
                        // Reports only the first bad sample; returning also skips this block's
                        // parameter check.
                        return;
                    }

        for (auto* parameter : plugin.getParameters())
        {
            const auto value = parameter->getValue();

            // Each out-of-range parameter counts as its own failure.
            if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
                fail ("parameter '" + parameter->getName (64) + "' at " + juce::String (value));
        }
    }

    void fail (const juce::String& what)
    {
        ++failures;
        std::printf ("FAIL block %lld (%d samples, prepared %d at %.0f Hz, last bad input in block %lld): %s\n",
                     blockIndex, currentBlockSize, preparedBlockSize, currentRate, lastBadInputBlock, what.toRawUTF8());
    }

    void openEditor()
    {
        // createEditorIfNeeded may return null, in which case no window opens and nothing is
        // counted.
        if (auto* editor = plugin.createEditorIfNeeded())
        {
            editorWindow = std::make_unique<juce::DocumentWindow> ("QRV stress", juce::Colours::black, 0);
            // The window owns the editor, so resetting editorWindow destroys both.
            editorWindow->setContentOwned (editor, true);
            editorWindow->setVisible (true);
            // Gives the window 20 ms of message handling to appear before audio resumes.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            ++editorOpenings;
        }
    }

    void closeEditor()
    {
        editorWindow.reset();

        // run() calls this at the end even when no editor was opened; the loop is pumped only when
        // an editor was allowed.
        if (editorAllowed)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    juce::AudioPluginInstance& plugin;
    const Options options;
    juce::Random random;
    const bool editorAllowed;

    double currentRate = 0.0;
    int preparedBlockSize = 0, currentBlockSize = 0;
    juce::int64 phase = 0;
    int burstBlocksLeft = 0;
    long long blockIndex = 0, samplesProcessed = 0, lastBadInputBlock = -10;
    int preparations = 0, parameterChanges = 0, badInputBlocks = 0, stateSaves = 0, stateLoads = 0;
    int editorOpenings = 0, failures = 0;
    // Up to four saved states; see the save in hostStep.
    juce::Array<juce::MemoryBlock> savedStates;
    std::unique_ptr<juce::DocumentWindow> editorWindow;
};
} // namespace

int main (int argc, char** argv)
{
    // Line-buffered so that each report appears at once even when output is piped.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto options = parseOptions (args);
    // An editor needs --no-editor absent, a DISPLAY set and Xlib prepared, all checked before the
    // framework's GUI initialiser runs.
    const auto canOpenEditor = options.editor && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                               && prepareXlibForWindows();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::String error;
    auto plugin = PluginHost::load (options.bundle, 48000.0, 512, error);

    if (plugin == nullptr)
    {
        std::printf ("stress: could not load the plug-in: %s\n", error.toRawUTF8());
        return 2;
    }

    std::printf ("stress: %.0f s, seed %lld, %d in / %d out channels, %d parameters, editor %s\n", options.seconds,
                 static_cast<long long> (options.seed), plugin->getTotalNumInputChannels(),
                 plugin->getTotalNumOutputChannels(), plugin->getParameters().size(),
                 canOpenEditor ? "on" : "off (no display)");
    // The plug-in is loaded at 48 kHz and 512 samples, and run() prepares it again at those
    // settings before its first block.
    return StressRun (*plugin, options, canOpenEditor).run();
}
