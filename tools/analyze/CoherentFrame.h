#pragma once

#include <JuceHeader.h>

#include <complex>
#include <cstddef>
#include <vector>

namespace qrv::analysis
{

/** One FFT frame of 2^order samples at a sample rate, and the sines that fit it: bin k is
    k fs / 2^order Hz. A sine on a bin runs a whole number of periods in the frame, so over one
    frame with no window it lands in its own bin alone: amplitude and phase come out exact, with no
    leakage and no window to correct for, and its harmonics land on bins of their own. */
class CoherentFrame final
{
public:
    CoherentFrame (double sampleRate, int order);

    double sampleRate() const noexcept { return rate; }
    std::size_t size() const noexcept { return length; }
    double frequencyOf (std::size_t bin) const noexcept;
    std::size_t nearestBin (double frequencyHz) const noexcept;

    /** Bins from about lowHz to about highHz, perDecade to a decade where the bins are that dense. */
    std::vector<std::size_t> logSpacedBins (double lowHz, double highHz, int perDecade) const;

    /** amplitude sin (2 pi bin n / N) for n from 0, the phase taken modulo one frame so that every
        frame repeats exactly. */
    std::vector<float> sine (std::size_t bin, float amplitude, std::size_t numSamples) const;

    /** The complex amplitudes of bins 0 to N/2 of the frame starting at `frame`, scaled so that a
        sine of amplitude a on a bin reads a there. */
    std::vector<std::complex<double>> spectrum (const float* frame) const;

private:
    double rate;
    std::size_t length;
    std::unique_ptr<juce::dsp::FFT> fft;
    mutable std::vector<float> work;
};

/** The frame for frequency responses at a host rate: bins at most 1.5 Hz apart, so that the grid is
    dense enough at 20 Hz. */
CoherentFrame responseFrame (double sampleRate);

} // namespace qrv::analysis
