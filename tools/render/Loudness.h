#pragma once

#include <ebur128.h>

#include <cstdint>

// EBU R128 integrated loudness and true peak of a stream, measured by libebur128.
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
    bool measuresTruePeak;
};

struct Levels
{
    double peakDb;
    double loudnessLufs;
};
