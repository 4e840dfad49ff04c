#pragma once

#include "ProcessorUnderTest.h"
#include "dsp/TubeShaper.h"
#include "dsp/Voicing.h"

#include <complex>

namespace qrvtest
{

/** H(z) of one section's single-precision coefficients, evaluated in double at w radians per sample. */
inline std::complex<double> sectionResponse (const qrv::PeakingCoefficients& k, double w)
{
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    return (static_cast<double> (k.b0) + static_cast<double> (k.b1) * z1 + static_cast<double> (k.b2) * z2)
         / (1.0 + static_cast<double> (k.a1) * z1 + static_cast<double> (k.a2) * z2);
}

/** The small-signal gain in dB at frequencyHz that the chain is designed to have at a host rate:
    every section as designed for the host rate but running four times oversampled; the pre-filter;
    with the tube on, the tube curve's slope at zero, 1.2 x 0.6 x drive, under its one-pole feedback
    1 / (1 - 0.1 z^-1), then the voicing (EQ above 0) and the two gains. The oversampler's own
    filters are taken as flat: they are, below its transition band. */
inline double designedGainDb (const qrv::analysis::PanelSettings& settings, double sampleRate, double frequencyHz)
{
    constexpr double twoPi = 6.283185307179586;
    const double w = twoPi * frequencyHz / (4.0 * sampleRate);
    const auto design = qrv::designChain (static_cast<float> (sampleRate), settings.eq);

    auto h = sectionResponse (design.preFilter, w);

    if (settings.tubeOn)
    {
        const double slope = static_cast<double> (qrv::tube::makeup) * qrv::tube::tanhScale * qrv::tube::drive;
        h *= slope / (1.0 - static_cast<double> (qrv::tube::feedback) * std::polar (1.0, -w));

        if (settings.eq > 0.0f)
            for (const auto& section : design.voicing)
                h *= sectionResponse (section, w);

        h *= std::pow (10.0, (static_cast<double> (settings.inputDb) - static_cast<double> (settings.outputDb)) / 20.0);
    }

    return 20.0 * std::log10 (std::abs (h));
}

} // namespace qrvtest
