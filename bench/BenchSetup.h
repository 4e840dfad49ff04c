#pragma once

#include "ProcessorRig.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qrvbench
{

inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr int numChannels = 2;

struct Configuration
{
    const char* name;
    bool tubeOn;
    float mix;
    float inputDb;
};

inline constexpr Configuration configurations[] = {
    { "tube_on_mix4_input10", true, 4.0f, 10.0f },
    { "tube_on_mix0", true, 0.0f, 0.0f },
    { "tube_off", false, 0.0f, 0.0f },
};

/** A prepared stereo processor at 48 kHz with 512-sample blocks, fed two seconds of voice-like
    signal in a loop (copied into the block each time, so the input never decays to silence). */
struct Workload
{
    qrvtest::ProcessorRig rig;
    qrvtest::Channels source = qrvtest::stereoVoice (sampleRate, 96 * blockSize, 0.7f);
    qrvtest::Channels block { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::size_t position = 0;
    juce::MidiBuffer midi;

    explicit Workload (const Configuration& c)
    {
        rig.prepare (sampleRate, blockSize);
        rig.setAll (c.tubeOn, c.mix, c.inputDb, 0.0f);
    }

    /** One block of the signal, or of digital silence. */
    void processOneBlock (bool silent = false)
    {
        for (std::size_t ch = 0; ch < numChannels; ++ch)
        {
            if (silent)
                std::fill (block[ch].begin(), block[ch].end(), 0.0f);
            else
                std::memcpy (block[ch].data(), source[ch].data() + position, blockSize * sizeof (float));
        }

        position = (position + blockSize) % source[0].size();

        float* pointers[] = { block[0].data(), block[1].data() };
        juce::AudioBuffer<float> buffer (pointers, numChannels, blockSize);
        rig.processor->processBlock (buffer, midi);
    }
};

} // namespace qrvbench
