/*
 * Computes bin frequencies, the nearest bin to a frequency, a log-spaced bin grid, and sines that
 * sit exactly on a bin. It also gives the scaled spectrum of one frame through JUCE's real-only
 * FFT, and picks the frame size for a response. work is the transform's scratch buffer, reused by
 * every spectrum call.
 */
#include "CoherentFrame.h"

#include <cmath>

namespace qrv::analysis
{

// length is 1 shifted by order, so order 15 gives 32768 samples. work is twice that, the room the
// real-only transform needs for its interleaved output.
CoherentFrame::CoherentFrame (double sampleRate, int order)
    : rate (sampleRate),
      length (std::size_t { 1 } << static_cast<std::size_t> (order)),
      fft (std::make_unique<juce::dsp::FFT> (order)),
      work (2 * length)
{
}

double CoherentFrame::frequencyOf (std::size_t bin) const noexcept
{
    // At 48000 Hz and 32768 samples, bin 1 is about 1.465 Hz.
    return static_cast<double> (bin) * rate / static_cast<double> (length);
}

std::size_t CoherentFrame::nearestBin (double frequencyHz) const noexcept
{
    // 1000 Hz at 48000 Hz and 32768 samples: 682.67 rounds to bin 683.
    return static_cast<std::size_t> (std::lround (frequencyHz * static_cast<double> (length) / rate));
}

std::vector<std::size_t> CoherentFrame::logSpacedBins (double lowHz, double highHz, int perDecade) const
{
    std::vector<std::size_t> bins;
    // 20 Hz to 20 kHz at 10 per decade gives 30 steps, so 31 candidate frequencies.
    const auto steps = static_cast<int> (std::lround (std::log10 (highHz / lowHz) * perDecade));

    for (int i = 0; i <= steps; ++i)
    {
        const auto bin = nearestBin (lowHz * std::pow (highHz / lowHz, static_cast<double> (i) / steps));

        // Drops DC, Nyquist and above, and any bin not above the last one kept, so where bins are
        // sparse the grid has fewer than perDecade a decade.
        if (bin > 0 && bin < length / 2 && (bins.empty() || bin > bins.back()))
            bins.push_back (bin);
    }

    return bins;
}

std::vector<float> CoherentFrame::sine (std::size_t bin, float amplitude, std::size_t numSamples) const
{
    std::vector<float> out (numSamples);
    const double step = 2.0 * juce::MathConstants<double>::pi / static_cast<double> (length);

    // Reducing bin*n modulo the frame keeps the angle below 2 pi, so samples n and n + N come out
    // identical however long the signal runs.
    for (std::size_t n = 0; n < numSamples; ++n)
        out[n] = static_cast<float> (amplitude * std::sin (step * static_cast<double> ((bin * n) % length)));

    return out;
}

std::vector<std::complex<double>> CoherentFrame::spectrum (const float* frame) const
{
    // Zeroed first because work still holds the previous call's transform.
    std::fill (work.begin(), work.end(), 0.0f);
    std::copy (frame, frame + length, work.begin());
    fft->performRealOnlyForwardTransform (work.data(), true);

    std::vector<std::complex<double>> bins (length / 2 + 1);
    // 2/N turns a bin's magnitude into its sine's amplitude; it applies to bins 0 and N/2 too,
    // where a constant reads twice its value.
    const double scale = 2.0 / static_cast<double> (length);

    for (std::size_t k = 0; k < bins.size(); ++k)
        bins[k] = std::complex<double> (work[2 * k], work[2 * k + 1]) * scale;

    return bins;
}

CoherentFrame responseFrame (double sampleRate)
{
    int order = 10;
    // Grows from 1024 until bins are at most 1.5 Hz apart: 48000 Hz gives order 15 (1.46 Hz),
    // 96000 Hz order 16.
    while (sampleRate / static_cast<double> (1 << order) > 1.5)
        ++order;
    return { sampleRate, order };
}

} // namespace qrv::analysis
