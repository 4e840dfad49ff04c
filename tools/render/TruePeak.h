#pragma once

#include <cstdint>
#include <vector>

// The true peak of a stream as libebur128 measures it, to the last bit, at a fraction of its cost.
//
// libebur128 interpolates with a 49-tap sinc in a Hann window, x(n) ->
//   y_f(n) = sum_t c_f[t] x(n - d_f[t]), c(j) = sinc((j - 24) / L) * 0.5 (1 - cos(2 pi j / 48)),
// split into L polyphase sub-filters (L = 4 below 96 kHz, 2 below 192 kHz, none above), each sum
// in double in tap order and rounded to float; the peak is the largest |y| or sample. The library
// runs the filter sample by sample through a ring buffer with an index per tap; here the samples
// are widened to double once, and eight outputs at a time run through the taps with their sums in
// registers (code the compiler vectorises): the same products summed in the same order.
class TruePeakMeter
{
public:
    TruePeakMeter (int channels, int sampleRate);

    void add (const float* interleaved, std::int64_t frames);

    double peak() const noexcept; // linear, the highest of the channels; 0 for silence

private:
    struct Tap
    {
        int delay;
        double coefficient;
    };

    void addBlock (const float* interleaved, int frames);

    static constexpr int blockFrames = 1024;

    int numChannels;
    int history = 0;              // the sub-filters' longest delay
    std::vector<std::vector<Tap>> phases; // none at 192 kHz and above: the sample peak alone
    std::vector<std::vector<double>> lines; // per channel: the last `history` samples, then the block
    double highest = 0.0;
};
