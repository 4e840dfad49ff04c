#pragma once

#include "PluginProcessor.h"
#include "TestSignals.h"

#include <memory>
#include <vector>

namespace qrvtest
{

/** A processor driven as a host would: rate and block size, parameters in plain units, blocks. */
struct ProcessorRig
{
    std::unique_ptr<PreampAudioProcessor> processor = std::make_unique<PreampAudioProcessor>();

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void setAll (bool tubeOn, float mix, float inputDb, float outputDb)
    {
        set (ParameterIDs::preampEnabled, tubeOn ? 1.0f : 0.0f);
        set (ParameterIDs::mix, mix);
        set (ParameterIDs::input, inputDb);
        set (ParameterIDs::output, outputDb);
    }

    /** Mono in and out (1) or stereo (2): the two layouts the plug-in takes. */
    bool setChannels (int numChannels)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return processor->setBusesLayout (layout);
    }

    void prepare (double sampleRate, int blockSize)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void processInPlace (Channels& audio, std::size_t start, std::size_t numSamples)
    {
        std::vector<float*> pointers;
        for (auto& channel : audio)
            pointers.push_back (channel.data() + start);

        juce::AudioBuffer<float> buffer (pointers.data(), static_cast<int> (pointers.size()), static_cast<int> (numSamples));
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    /** Processes the whole of audio in blocks of blockSize (the last may be shorter). */
    Channels run (Channels audio, std::size_t blockSize)
    {
        for (std::size_t start = 0; start < audio[0].size(); start += blockSize)
            processInPlace (audio, start, std::min (blockSize, audio[0].size() - start));
        return audio;
    }
};

} // namespace qrvtest
