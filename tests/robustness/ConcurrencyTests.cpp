// The host's message thread automating parameters, saving and loading state while its audio thread
// processes. Run under ThreadSanitizer, which fails the test on any data race between the two.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

TEST (HostAndAudioThreads, ShareNothingButTheParameters)
{
    constexpr int blockSize = 256;
    constexpr int minimumBlocks = 400, minimumHostSteps = 3000;

    PreampAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    // States to load, saved from other settings by a second instance.
    std::vector<juce::MemoryBlock> states;
    {
        PreampAudioProcessor source;
        juce::Random random (7);

        for (int i = 0; i < 4; ++i)
        {
            for (auto* parameter : source.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            source.apvts.copyState(); // copies pending parameter values into the tree first
            source.getStateInformation (states.emplace_back());
        }
    }

    std::atomic<bool> hostDone { false };
    std::atomic<int> blocksProcessed { 0 }, nonFiniteBlocks { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! hostDone.load() || blocksProcessed.load() < minimumBlocks)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            processor.processBlock (buffer, midi);

            if (! allFinite (buffer))
                ++nonFiniteBlocks;

            ++blocksProcessed;
        }
    });

    juce::Random random (2);
    const auto parameters = processor.getParameters();

    for (int step = 0; step < minimumHostSteps || blocksProcessed.load() < minimumBlocks / 2; ++step)
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

        if (step % 16 == 0)
        {
            const auto& state = states[static_cast<size_t> (random.nextInt (static_cast<int> (states.size())))];
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }

        if (step % 8 == 0)
            processor.apvts.copyState(); // flushes parameter values into the tree, as its timer does

        if (step % 32 == 0)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            EXPECT_GT (saved.getSize(), 0u);
        }
    }

    hostDone = true;
    audioThread.join();

    EXPECT_GE (blocksProcessed.load(), minimumBlocks);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}
} // namespace
