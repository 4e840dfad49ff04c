#pragma once

#include "TruePeak.h"

#include <ebur128.h>

#include <cstdint>
#include <optional>

// EBU R128 integrated loudness and the sample or true peak of a stream, as libebur128 measures
// them (the true peak by TruePeakMeter, which gives the library's figure at a fraction of its cost).
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, int sampleRate, bool truePeak);
    ~LoudnessMeter();
    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    void add (const float* interleaved, std::int64_t frames);

    double integratedLufs() const; // -inf for silence
    double peakDb() const;         // dBTP or dBFS, the highest of the channels; -inf for silence

private:
    ebur128_state* state = nullptr;
    int numChannels;
    std::optional<TruePeakMeter> truePeakMeter;
};

struct Levels
{
    double peakDb;
    double loudnessLufs;
};
