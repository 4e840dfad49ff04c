// The true-peak meter against libebur128's own true-peak mode, which it must equal to the last bit.
#include "Loudness.h"
#include "RenderTestSupport.h"
#include "TruePeak.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace rendertest;

namespace
{
// libebur128 in its true-peak mode, fed in pieces of `piece` frames.
double libraryTruePeak (const Audio& a, std::int64_t piece)
{
    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
        ebur128_init ((unsigned) a.channels, (unsigned long) a.sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        [] (ebur128_state* s) { ebur128_destroy (&s); });
    for (std::int64_t at = 0; at < a.frames(); at += piece)
        ebur128_add_frames_float (state.get(), a.interleaved.data() + at * a.channels,
                                  (size_t) std::min (piece, a.frames() - at));

    double peak = 0.0;
    for (int c = 0; c < a.channels; ++c)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (state.get(), (unsigned) c, &channelPeak);
        peak = std::max (peak, channelPeak);
    }
    return peak;
}

double meterPeak (const Audio& a, std::int64_t piece)
{
    TruePeakMeter meter (a.channels, a.sampleRate);
    for (std::int64_t at = 0; at < a.frames(); at += piece)
        meter.add (a.interleaved.data() + at * a.channels, std::min (piece, a.frames() - at));
    return meter.peak();
}

double samplePeak (const Audio& a)
{
    double peak = 0.0;
    for (float x : a.interleaved)
        peak = std::max (peak, (double) std::fabs (x));
    return peak;
}

// One second of a sine at a quarter of the rate, phased so that every sample falls 45 degrees from
// a crest: its samples peak at 0.707 of its true peak.
Audio betweenTheSamples (int sampleRate, int channels)
{
    Audio a;
    a.sampleRate = sampleRate;
    a.channels = channels;
    for (int n = 0; n < sampleRate; ++n)
        for (int c = 0; c < channels; ++c)
            a.interleaved.push_back ((float) (0.9 * std::sin (0.5 * M_PI * (n + c) + 0.25 * M_PI)));
    return a;
}

struct Case
{
    int sampleRate;
    int channels;
    std::int64_t piece; // frames handed over at a time
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.sampleRate << " Hz, " << c.channels << " ch, pieces of " << c.piece; }

class TruePeak : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P (TruePeak, EqualsTheLibrarysOwnMeterToTheLastBit)
{
    const auto& c = GetParam();
    for (const auto& audio : { makeSignal (c.sampleRate, c.channels, 1.3, 0.9f), betweenTheSamples (c.sampleRate, c.channels) })
    {
        const double expected = libraryTruePeak (audio, 4096);
        EXPECT_EQ (meterPeak (audio, c.piece), expected);
        EXPECT_GE (expected, samplePeak (audio));
    }
}

// 4x below 96 kHz, 2x below 192 kHz, none above (the sample peak), each side of every boundary;
// pieces of one frame, odd sizes, and more than the meter's block at once.
INSTANTIATE_TEST_SUITE_P (RatesChannelsAndPieces, TruePeak,
                          ::testing::Values (Case { 8000, 1, 1 }, Case { 44100, 2, 4096 }, Case { 48000, 2, 1 },
                                             Case { 48000, 1, 4095 }, Case { 48000, 2, 100000 }, Case { 95999, 2, 777 },
                                             Case { 96000, 1, 1023 }, Case { 191999, 2, 1025 }, Case { 192000, 2, 4096 },
                                             Case { 384000, 1, 333 }),
                          [] (const ::testing::TestParamInfo<Case>& row) { return "case" + std::to_string (row.index); });

TEST (TruePeakMeter, FindsThePeakBetweenTheSamplesAndNothingInSilence)
{
    const auto audio = betweenTheSamples (48000, 2);
    EXPECT_NEAR (samplePeak (audio), 0.9 * std::sqrt (0.5), 1.0e-6);
    // The crests, 3 dB above the samples, plus at most the interpolator's ringing at the abrupt start.
    EXPECT_GT (meterPeak (audio, 4096), 0.89);
    EXPECT_LT (meterPeak (audio, 4096), 0.99);

    TruePeakMeter silent (2, 48000);
    const std::vector<float> zeros (2 * 10000, 0.0f);
    silent.add (zeros.data(), 10000);
    EXPECT_EQ (silent.peak(), 0.0);
}

TEST (TruePeakMeter, PassesOverNotANumberAsTheLibraryDoes)
{
    auto audio = makeSignal (48000, 2, 0.5, 0.7f);
    audio.interleaved[5001] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (meterPeak (audio, 4096), libraryTruePeak (audio, 4096));
}

TEST (LoudnessMeter, ReadsTheLibrarysTruePeakOrSamplePeakAndTheSameLoudnessEitherWay)
{
    const auto audio = betweenTheSamples (44100, 2);
    LoudnessMeter truePeak (2, 44100, true), samplePeakOnly (2, 44100, false);
    truePeak.add (audio.interleaved.data(), audio.frames());
    samplePeakOnly.add (audio.interleaved.data(), audio.frames());
    EXPECT_EQ (truePeak.peakDb(), 20.0 * std::log10 (libraryTruePeak (audio, 4096)));
    EXPECT_EQ (samplePeakOnly.peakDb(), 20.0 * std::log10 (samplePeak (audio)));
    EXPECT_EQ (truePeak.integratedLufs(), samplePeakOnly.integratedLufs());
    EXPECT_TRUE (std::isfinite (truePeak.integratedLufs()));
}
