/*
 * Measures the true peak of interleaved float audio by oversampling it through a windowed-sinc
 * polyphase filter. The constructor splits the taps into one sub-filter per phase and sizes a
 * delay line for each channel. add feeds the audio in blocks of at most blockFrames. addBlock
 * copies each channel behind its kept history, tracks the plain sample peak, and runs every phase
 * over the block. It then slides the newest history samples to the front for the next call. A
 * single running maximum, highest, is shared by all channels and calls, and peak may read it at
 * any point.
 */
#include "TruePeak.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int taps = 49;
constexpr double negligible = 0.000001; // coefficients below this are left out, as in libebur128

int interpolationFactor (int sampleRate)
{
    // 44.1 and 48 kHz get 4× oversampling, 96 kHz gets 2×, and 192 kHz and above get none.
    return sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1;
}

// Greater-than keeps the running value when v is NaN, as the library's comparison does.
inline double larger (double running, double v) { return v > running ? v : running; }
} // namespace

TruePeakMeter::TruePeakMeter (int channels, int sampleRate) : numChannels (channels)
{
    const int factor = interpolationFactor (sampleRate);
    if (factor > 1)
    {
        // The same expressions, in the same order, as the library's design: the same doubles.
        phases.resize ((std::size_t) factor);
        for (int j = 0; j < taps; ++j)
        {
            // m centres the filter: j = 0…48 gives m = -24…24.
            const double m = (double) j - (double) (taps - 1) / 2.0;
            double c = 1.0;
            // At m = 0 the sinc takes its limit, 1.
            if (std::fabs (m) > negligible)
                c = std::sin (m * pi / (double) factor) / (m * pi / (double) factor);
            // The Hann window is zero at j = 0 and at j = 48, so the check below drops those taps.
            c *= 0.5 * (1 - std::cos (2 * pi * (double) j / (double) (taps - 1)));

            if (std::fabs (c) > negligible)
            {
                // j % factor picks the phase and j / factor the delay. With factor 4, tap j = 10
                // lands in phase 2 with delay 2.
                phases[(std::size_t) (j % factor)].push_back ({ j / factor, c });
                // history ends as the largest kept delay. With factor 4, j = 47 gives delay 11.
                // With factor 2, it gives 23.
                history = std::max (history, j / factor);
            }
        }
    }

    // Each line holds history samples followed by room for a full block. The history starts at
    // zero, so the first block is filtered as if silence preceded it.
    lines.assign ((std::size_t) channels, std::vector<double> ((std::size_t) (history + blockFrames), 0.0));
}

void TruePeakMeter::add (const float* interleaved, std::int64_t frames)
{
    while (frames > 0)
    {
        // Chunking keeps each block within the space the lines were sized for.
        const int n = (int) std::min<std::int64_t> (frames, blockFrames);
        addBlock (interleaved, n);
        interleaved += (std::int64_t) n * numChannels;
        frames -= n;
    }
}

void TruePeakMeter::addBlock (const float* interleaved, int frames)
{
    constexpr int width = 8;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        double* line = lines[(std::size_t) ch].data();
        // block starts after the history, so block[i - delay] can reach back at most history
        // samples, into the previous block's tail.
        double* block = line + history;
        for (int i = 0; i < frames; ++i)
        {
            block[i] = (double) interleaved[(std::int64_t) i * numChannels + ch];
            // The plain sample peak always counts. When phases is empty, it is the whole
            // measurement.
            highest = larger (highest, std::fabs (block[i]));
        }

        for (const auto& phase : phases)
        {
            double phasePeak = 0.0;
            int i = 0;
            // Groups of eight outputs take the taps in the outer loop. Each of the eight sums
            // therefore still adds the taps in tap order, just as the scalar tail below does.
            for (; i + width <= frames; i += width)
            {
                double sum[width] = {};
                for (const auto& tap : phase)
                {
                    const double* x = block + i - tap.delay;
                    for (int k = 0; k < width; ++k)
                        sum[k] += x[k] * tap.coefficient;
                }
                for (int k = 0; k < width; ++k)
                    phasePeak = larger (phasePeak, std::fabs (sum[k]));
            }
            // This handles the remainder: 1003 frames give 125 groups of eight and 3 frames here.
            for (; i < frames; ++i)
            {
                double sum = 0.0;
                for (const auto& tap : phase)
                    sum += block[i - tap.delay] * tap.coefficient;
                phasePeak = larger (phasePeak, std::fabs (sum));
            }

            // Rounding to float is monotonic: the largest rounded sum is the largest sum rounded.
            highest = larger (highest, (double) (float) phasePeak);
        }

        // The last history samples of this block move to the front of the line. This also works
        // when frames is smaller than history, because the destination begins before the source.
        std::copy (line + frames, line + frames + history, line);
    }
}

double TruePeakMeter::peak() const noexcept
{
    return highest;
}
