/*
 * Measures a processor with coherent sines and steady levels: frequency response, the tube's
 * static transfer and harmonic levels. Each measurement builds a fresh ProcessorUnderTest, so no
 * state carries from one run to the next. The response and harmonic runs let the signal settle for
 * settleSeconds and then read its last frame.
 */
#include "Measurements.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qrv::analysis
{
namespace
{
std::size_t settleSamples (double sampleRate)
{
    // Rounded up, so the settle time is never shorter than settleSeconds.
    return static_cast<std::size_t> (std::ceil (settleSeconds * sampleRate));
}

using Stereo = std::array<std::vector<float>, 2>;

// One sine per channel through a fresh processor, for settleSeconds and then one frame.
Stereo runSines (const PanelSettings& settings, const CoherentFrame& frame, std::size_t leftBin,
                 std::size_t rightBin, float amplitude)
{
    const auto total = settleSamples (frame.sampleRate()) + frame.size();
    // Both channels get the same length, and each sine is continuous over the whole run, so any N
    // consecutive samples, the last frame included, hold whole periods.
    Stereo out { frame.sine (leftBin, amplitude, total), frame.sine (rightBin, amplitude, total) };

    ProcessorUnderTest processor (settings, frame.sampleRate());
    processor.process (out[0], out[1]);
    return out;
}

const float* lastFrame (const std::vector<float>& x, const CoherentFrame& frame)
{
    // The last frame.size() samples, after the settle time; x must be at least one frame long.
    return x.data() + (x.size() - frame.size());
}

double power (std::complex<double> v) noexcept { return std::norm (v); }
} // namespace

double gainToDb (double gain) noexcept
{
    // Floored at 1e-12, so silence reads -240 dB rather than minus infinity.
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

std::vector<ResponsePoint> measureResponse (const PanelSettings& settings, const CoherentFrame& frame,
                                            const std::vector<std::size_t>& bins, float amplitude)
{
    std::vector<ResponsePoint> points;

    // Two bins per run, one per channel, which halves the runs. With an odd count the last pair
    // repeats its bin and only the left channel is read: 5 bins run as (b0,b1), (b2,b3), (b4,b4).
    for (std::size_t i = 0; i < bins.size(); i += 2)
    {
        const std::size_t pair[] = { bins[i], bins[std::min (i + 1, bins.size() - 1)] };
        const auto run = runSines (settings, frame, pair[0], pair[1], amplitude);

        // The input's own bin reads the amplitude within its float rounding (below 1e-6 dB), so
        // only the output is transformed.
        for (std::size_t ch = 0; ch < 2 && i + ch < bins.size(); ++ch)
        {
            const auto y = frame.spectrum (lastFrame (run[ch], frame))[pair[ch]];
            // Gain is the output bin's magnitude over the input amplitude, since spectrum reads a
            // sine of amplitude a as a.
            points.push_back ({ frame.frequencyOf (pair[ch]), gainToDb (std::abs (y) / static_cast<double> (amplitude)) });
        }
    }

    return points;
}

std::vector<TransferPoint> measureTubeTransfer (double sampleRate, double maxLevel, int numSteps)
{
    // Each level is held for hold samples and read as the mean of the last quarter. The slowest
    // recursion at DC is the pre-filter's, which settles within a few hundred samples.
    const auto hold = static_cast<std::size_t> (std::ceil (0.05 * sampleRate));
    // At 48000 Hz hold is 2400 samples and readFrom 1800, so each level is the mean of its last
    // 600.
    const auto readFrom = hold - hold / 4;
    const auto numLevels = static_cast<std::size_t> (numSteps) + 1;

    std::vector<float> steps (numLevels * hold);
    std::vector<double> levels (numLevels);

    for (std::size_t i = 0; i < numLevels; ++i)
    {
        // Evenly spaced from -maxLevel to +maxLevel: numSteps 4 with maxLevel 1 gives -1, -0.5, 0,
        // 0.5, 1.
        levels[i] = maxLevel * (2.0 * static_cast<double> (i) / numSteps - 1.0);
        std::fill_n (steps.begin() + static_cast<std::ptrdiff_t> (i * hold), hold, static_cast<float> (levels[i]));
    }

    const auto settled = [&] (bool tubeOn) {
        auto left = steps, right = steps;
        // The tube switch comes from the argument; the other three settings are 0.
        ProcessorUnderTest processor ({ tubeOn, 0.0f, 0.0f, 0.0f }, sampleRate);
        processor.process (left, right);

        std::vector<double> means (numLevels);
        for (std::size_t i = 0; i < numLevels; ++i)
        {
            double sum = 0.0;
            // Only the left channel is read; both carry the same steps.
            for (std::size_t n = i * hold + readFrom; n < (i + 1) * hold; ++n)
                sum += left[n];
            means[i] = sum / static_cast<double> (hold - readFrom);
        }
        return means;
    };

    // The run with the tube off gives the values stored as tubeInput, the run with it on the
    // output, level by level.
    const auto tubeInput = settled (false);
    const auto output = settled (true);

    std::vector<TransferPoint> points;
    for (std::size_t i = 0; i < numLevels; ++i)
        points.push_back ({ levels[i], tubeInput[i], output[i] });
    return points;
}

HarmonicLevels measureHarmonics (const PanelSettings& settings, const CoherentFrame& frame, std::size_t bin,
                                 float amplitude, std::size_t numHarmonics)
{
    // The same bin on both channels, with only the left analysed; bin must be above 0, since the
    // bin indices below are taken modulo it.
    const auto run = runSines (settings, frame, bin, bin, amplitude);
    const auto spectrum = frame.spectrum (lastFrame (run[0], frame));

    HarmonicLevels result { gainToDb (amplitude), {}, 0.0, -400.0 };
    double harmonicPower = 0.0;

    // Every multiple below N/2+1 counts toward THD, whatever numHarmonics is; numHarmonics only
    // limits the list, which starts with the fundamental. At bin 683 of 32768 the multiples run to
    // m = 23.
    for (std::size_t m = 1; m * bin < spectrum.size(); ++m)
    {
        if (m <= numHarmonics)
            result.harmonicDbfs.push_back (gainToDb (std::abs (spectrum[m * bin])));
        if (m > 1)
            harmonicPower += power (spectrum[m * bin]);
    }

    // Starting at 1 leaves DC out, and multiples of bin are skipped, so only spurious bins set the
    // other peak.
    for (std::size_t k = 1; k < spectrum.size(); ++k)
        if (k % bin != 0)
            result.otherPeakDbfs = std::max (result.otherPeakDbfs, gainToDb (std::abs (spectrum[k])));

    // The root of the harmonics' total power over the fundamental's power, as a percentage.
    result.thdPercent = 100.0 * std::sqrt (harmonicPower / power (spectrum[bin]));
    return result;
}

} // namespace qrv::analysis
