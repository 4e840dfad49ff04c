/*
 * Wraps a libebur128 state that measures integrated loudness and per-channel sample peaks, with an
 * optional TruePeakMeter beside it. add() feeds the same interleaved frames to both, and peakDb
 * reports the larger of the two figures.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

LoudnessMeter::LoudnessMeter (int channels, int sampleRate, bool truePeak)
    : state (ebur128_init ((unsigned) channels, (unsigned long) sampleRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK)),
      numChannels (channels)
{
    // Throws so that no meter exists with a null state.
    if (state == nullptr)
        throw std::runtime_error ("the loudness meter cannot take this rate or channel count");
    if (truePeak)
        truePeakMeter.emplace (channels, sampleRate);
}

LoudnessMeter::~LoudnessMeter()
{
    // ebur128_destroy takes the pointer's address and sets the pointer to null.
    ebur128_destroy (&state);
}

void LoudnessMeter::add (const float* interleaved, std::int64_t frames)
{
    ebur128_add_frames_float (state, interleaved, (size_t) frames);
    if (truePeakMeter)
        truePeakMeter->add (interleaved, frames);
}

double LoudnessMeter::integratedLufs() const
{
    // If the call fails, the result stays -inf.
    double lufs = -std::numeric_limits<double>::infinity();
    ebur128_loudness_global (state, &lufs);
    return lufs;
}

double LoudnessMeter::peakDb() const
{
    // Starts from the true peak, or from 0 without one, and raises it to each channel's sample
    // peak; a channel whose query fails is passed over.
    double peak = truePeakMeter ? truePeakMeter->peak() : 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        double channelPeak = 0.0;
        if (ebur128_sample_peak (state, (unsigned) c, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max (peak, channelPeak);
    }
    // Linear to dB: 1.0 gives 0 dB and 0.5 about -6.0 dB, while a zero peak gives -inf.
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity();
}
