#pragma once

#include "TestSignals.h"

#include <algorithm>
#include <cstring>

namespace qrvbench
{

inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr int numChannels = 2;

/** Two seconds of stereo voice-like signal played in a loop, one block at a time into two
    buffers of blockSize samples (copied in each time, so the input never decays to silence). */
struct VoiceLoop
{
    qrvtest::Channels source = qrvtest::stereoVoice (sampleRate, 96 * blockSize, 0.7f);
    qrvtest::Channels block { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::size_t position = 0;

    /** The next block of the signal, or of digital silence. */
    void fillNextBlock (bool silent = false)
    {
        for (std::size_t ch = 0; ch < numChannels; ++ch)
        {
            if (silent)
                std::fill (block[ch].begin(), block[ch].end(), 0.0f);
            else
                std::memcpy (block[ch].data(), source[ch].data() + position, blockSize * sizeof (float));
        }

        position = (position + blockSize) % source[0].size();
    }
};

} // namespace qrvbench
