#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Signals and measurements shared by the signal-chain tests and the benchmarks.
namespace qrvtest
{

inline constexpr double pi = 3.14159265358979323846;

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** A deterministic voice-like test signal: a gliding, vibrating fundamental around 150 Hz with
    falling harmonics shaped by two formant bumps, syllable-like level changes and a little breath
    noise. Peak level about `level`. Never silent. */
inline std::vector<float> vocalLikeSignal (double sampleRate, std::size_t numSamples, float level = 0.5f)
{
    std::vector<float> out (numSamples);
    double phase = 0.0;
    std::uint32_t noise = 0x12345678u;

    for (std::size_t n = 0; n < numSamples; ++n)
    {
        const double t = static_cast<double> (n) / sampleRate;
        const double f0 = 150.0 * (1.0 + 0.25 * std::sin (2.0 * pi * 0.4 * t)) * (1.0 + 0.01 * std::sin (2.0 * pi * 5.5 * t));
        phase += 2.0 * pi * f0 / sampleRate;

        double v = 0.0;
        for (int h = 1; h <= 24 && h * f0 < 0.45 * sampleRate; ++h)
        {
            const double f = h * f0;
            const double formants = 1.0 / (1.0 + std::pow ((f - 700.0) / 300.0, 2.0))
                                  + 0.5 / (1.0 + std::pow ((f - 2500.0) / 500.0, 2.0));
            v += (0.3 / h + formants) * std::sin (h * phase);
        }

        noise = noise * 1664525u + 1013904223u;
        const double breath = (static_cast<double> (noise >> 8) / 16777216.0 - 0.5) * 0.05;
        const double syllables = 0.55 + 0.45 * std::sin (2.0 * pi * 3.0 * t);
        out[n] = static_cast<float> (level * 0.35 * (syllables * v + breath));
    }

    return out;
}

using Channels = std::vector<std::vector<float>>;

/** Two voice-like channels that never line up: the right one pitched 1.13 times lower and 3 dB quieter. */
inline Channels stereoVoice (double sampleRate, std::size_t numSamples, float level = 0.5f)
{
    return { vocalLikeSignal (sampleRate, numSamples, level), vocalLikeSignal (sampleRate * 1.13, numSamples, level * 0.7f) };
}

/** The complex amplitude of the sine at w (radians per sample) in x[begin, end). */
inline std::complex<double> phasorAt (const std::vector<float>& x, std::size_t begin, std::size_t end, double w)
{
    std::complex<double> sum;
    for (std::size_t n = begin; n < end; ++n)
        sum += static_cast<double> (x[n]) * std::polar (1.0, -w * static_cast<double> (n));
    return sum * (2.0 / static_cast<double> (end - begin));
}

inline double amplitudeAt (const std::vector<float>& x, std::size_t begin, std::size_t end, double w)
{
    return std::abs (phasorAt (x, begin, end, w));
}

inline std::vector<float> sine (double w, std::size_t numSamples, float amplitude)
{
    std::vector<float> out (numSamples);
    for (std::size_t n = 0; n < numSamples; ++n)
        out[n] = static_cast<float> (amplitude * std::sin (w * static_cast<double> (n)));
    return out;
}

/** Bit-for-bit equality (NaNs with the same payload are equal, +0 and -0 are not). */
inline bool bitEqual (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

inline bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** Distance in units in the last place between two finite floats of the same sign, or across zero. */
inline std::int64_t ulpDistance (float a, float b)
{
    auto key = [] (float v) {
        std::int32_t i;
        std::memcpy (&i, &v, sizeof i);
        return i < 0 ? static_cast<std::int64_t> (INT32_MIN) - i : static_cast<std::int64_t> (i);
    };
    const auto d = key (a) - key (b);
    return d < 0 ? -d : d;
}

} // namespace qrvtest
