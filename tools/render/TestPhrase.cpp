/*
 * Synthesises a deterministic four-second stereo sung phrase in memory and writes it as a 24-bit,
 * 48 kHz WAV. makeVocalPhrase builds the interleaved samples. writeTestPhrase refuses a file that
 * is already there unless replace is set. It then writes the samples through a temporary output,
 * which is committed only after the writer has closed and every frame was written.
 */
#include "TestPhrase.h"

#include "AudioFile.h"
#include "SafeOutput.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int numChannels = 2;

// A sung "aah": a glottal-like harmonic series on a gliding, vibrato pitch, shaped by three
// vowel formants, with breath noise and a phrase envelope. Deterministic. Interleaved stereo.
std::vector<float> makeVocalPhrase (double seconds)
{
    // The length is truncated to whole frames: 4.0 s × 48000 gives 192000 frames, which is 384000
    // interleaved floats.
    const int numSamples = (int) (seconds * sampleRate);
    std::vector<float> samples ((std::size_t) (numSamples * numChannels));
    // The fixed seed makes the breath noise, and so the whole file, identical on every run.
    juce::Random random (42);

    const double formants[] = { 730.0, 1090.0, 2440.0 };
    const double formantWidths[] = { 90.0, 110.0, 160.0 };
    const double twoPi = juce::MathConstants<double>::twoPi;
    double phase = 0.0;

    for (int n = 0; n < numSamples; ++n)
    {
        const double t = n / (double) sampleRate;
        // The pitch glides up four semitones across the phrase, from 196 Hz at t = 0 to 196 ×
        // 2^(4/12) ≈ 247 Hz at the end, with a ±1.2 % vibrato at 5.5 Hz on top.
        const double pitch = 196.0 * std::pow (2.0, (t / seconds) * 4.0 / 12.0) * (1.0 + 0.012 * std::sin (twoPi * 5.5 * t));
        // Phase is accumulated in cycles rather than derived from t, so the gliding pitch never
        // makes the waveform jump.
        phase += pitch / sampleRate;

        double voice = 0.0;
        // Harmonics stop below 8 kHz: at 196 Hz that is h = 1 to 40, since 40 × 196 = 7840 and 41
        // × 196 = 8036.
        for (int h = 1; h * pitch < 8000.0; ++h)
        {
            const double f = h * pitch;
            double gain = 0.0;
            for (int k = 0; k < 3; ++k)
                gain += 1.0 / (1.0 + std::pow ((f - formants[k]) / formantWidths[k], 2.0));
            // The 0.05 floor keeps harmonics far from every formant audible, and 1/h rolls the
            // series off. A harmonic exactly on 730 Hz gets 1 from that formant, and one 90 Hz
            // away gets 0.5.
            voice += (gain + 0.05) / h * std::sin (twoPi * h * phase);
        }

        // The envelope is a half sine: 0 at the start, 1 mid-phrase, and 0 again at the end. The
        // min keeps its argument at or below pi.
        const double envelope = std::sin (juce::MathConstants<double>::pi * std::min (1.0, t / seconds));
        const double breath = 0.01 * (random.nextDouble() * 2.0 - 1.0);
        // The breath is enveloped too, so the phrase starts and ends in silence.
        const auto sample = (float) (0.25 * envelope * voice + breath * envelope);

        for (int c = 0; c < numChannels; ++c)
            samples[(std::size_t) (n * numChannels + c)] = sample;
    }

    return samples;
}
} // namespace

bool writeTestPhrase (const std::string& path, bool replace, std::string& error)
{
    // Without replace, a path that identify recognises is left untouched and reported as an error.
    if (! replace && identify (path))
    {
        error = path + " exists; kept it (--force replaces)";
        return false;
    }

    const auto phrase = makeVocalPhrase (4.0);
    auto temporary = TemporaryOutput::create (path, error);
    if (temporary == nullptr)
        return false;

    auto file = OutputFile::open (temporary->descriptor(), { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24 }, sampleRate,
                                  numChannels, { { { SF_STR_TITLE, "QRV Vocal Preamp test phrase" } }, {} }, error);
    if (file == nullptr)
        return false;
    // The frame count is the interleaved float count divided by the channel count.
    const bool written = file->write (phrase.data(), (std::int64_t) phrase.size() / numChannels);
    // Close is always evaluated first, so the writer is finished before anything else happens.
    // Commit runs only when both close and write succeeded.
    return file->close (error) && written && temporary->commit (replace, error);
}
