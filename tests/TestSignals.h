#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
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

/** Speech-like material, as tones never are: phrases of the voice-like signal, syllable by syllable,
    each at its own level from about -100 dBFS up to full scale, separated by the near-silent gaps
    that speech has (a faint hiss of about 1e-6 to 3e-5, as a room and a preamp leave between
    words), with one stretch of exact digital silence. Deterministic for a seed; the right channel
    is pitched lower and sits 3 dB below the left. */
inline Channels spokenPhrases (double sampleRate, std::size_t numSamples, std::uint32_t seed)
{
    auto out = stereoVoice (sampleRate, numSamples, 1.0f);
    std::uint32_t state = seed * 2654435761u + 1u;
    const auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double> (state >> 8) / 16777216.0;
    };

    // Phrase peaks in dBFS, taken in turn: loud, conversational, whispered and barely there.
    const double phraseLevelsDb[] = { -0.5, -18.0, -6.0, -100.0, -45.0, -2.0, -70.0, -12.0 };
    std::size_t phrase = 0;
    bool digitalSilenceDone = false;

    for (std::size_t start = 0; start < numSamples;)
    {
        // A phrase of 0.25 to 0.6 s in syllables of about 0.12 s...
        const auto phraseLength = std::min (numSamples - start, static_cast<std::size_t> ((0.25 + 0.35 * uniform()) * sampleRate));
        const double syllable = (0.10 + 0.05 * uniform()) * sampleRate;
        const double gain = std::pow (10.0, phraseLevelsDb[phrase++ % std::size (phraseLevelsDb)] / 20.0);

        for (std::size_t n = 0; n < phraseLength; ++n)
        {
            const double envelope = std::pow (std::sin (pi * std::fmod (static_cast<double> (n), syllable) / syllable), 2.0);
            for (auto& channel : out)
                channel[start + n] = static_cast<float> (channel[start + n] * gain * envelope);
        }
        start += phraseLength;

        // ...then a gap of 0.05 to 0.3 s: hiss, or once exact zeros.
        const auto gapLength = std::min (numSamples - start, static_cast<std::size_t> ((0.05 + 0.25 * uniform()) * sampleRate));
        const bool silent = ! digitalSilenceDone && phrase == 3;
        digitalSilenceDone = digitalSilenceDone || silent;
        const double hiss = 1e-6 + 2.9e-5 * uniform();

        for (std::size_t n = 0; n < gapLength; ++n)
            for (auto& channel : out)
                channel[start + n] = silent ? 0.0f : static_cast<float> (hiss * (2.0 * uniform() - 1.0));
        start += gapLength;
    }

    return out;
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
