#include "TestSignals.h"
#include "dsp/SignalChain.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qrvtest;

namespace
{
// The chain's memory, owned here as the processor owns it.
struct Memory
{
    qrv::BiquadState preFilter;
    qrv::BiquadState sections[qrv::numVoicingSections];
    float tubeFeedback[2] {};

    qrv::ChainState refs()
    {
        return { preFilter,
                 { &sections[0], &sections[1], &sections[2], &sections[3], &sections[4], &sections[5], &sections[6] },
                 tubeFeedback };
    }

    std::vector<float> flat() const
    {
        std::vector<float> v;
        auto add = [&v] (const qrv::BiquadState& s) {
            for (const float* slots : { s.x1, s.x2, s.y1, s.y2 })
                v.insert (v.end(), slots, slots + 2);
        };
        add (preFilter);
        for (const auto& s : sections)
            add (s);
        v.insert (v.end(), tubeFeedback, tubeFeedback + 2);
        return v;
    }
};

// The chain as the plain loop: channel by channel, sample by sample, one stage after the other.
void referenceChain (float* const* channels, std::size_t numSamples, const qrv::ChainCoefficients& k,
                     const qrv::ChainSettings& settings, Memory& m)
{
    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            float y = qrv::runSection (k.preFilter, m.preFilter, ch, channels[ch][i]);

            if (settings.tubeOn)
            {
                y = qrv::tubeShape (y, m.tubeFeedback[ch]);

                if (settings.voicingOn)
                    for (std::size_t j = 0; j < qrv::numVoicingSections; ++j)
                        y = qrv::runSection (k.voicing[j], m.sections[j], ch, y);

                y = (y * settings.inputGain) * settings.outputGain;
            }

            channels[ch][i] = y;
        }
}

struct ChainCase
{
    float fs;
    bool tubeOn;
    float mix;
    float inputGain;
    float outputGain;
};

const ChainCase chainCases[] = {
    { 48000.0f, false, 4.0f, 1.0f, 1.0f },
    { 48000.0f, true, 0.0f, 1.0f, 1.0f },
    { 48000.0f, true, 4.0f, 3.1622777f, 1.0f },
    { 44100.0f, true, 2.3f, 1.4125376f, 0.5011872f },
    { 22000.0f, true, 4.0f, 1.0f, 0.3162278f },
    { 8000.0f, true, 0.1f, 2.0f, 1.0f },
    { 384000.0f, true, 4.0f, 1.0f, 1.0f },
};

// Two different channels of voice-like signal, four times oversampled in spirit.
std::vector<std::vector<float>> twoChannels (float fs, std::size_t numSamples)
{
    auto left = vocalLikeSignal (4.0 * fs, numSamples, 0.9f);
    auto right = vocalLikeSignal (4.0 * fs * 1.07, numSamples, 0.6f);
    return { left, right };
}

template <typename TubeMath>
void runBlocks (std::vector<std::vector<float>>& x, const ChainCase& c, Memory& m, bool reference)
{
    qrv::ChainSettings settings;
    settings.tubeOn = c.tubeOn;
    settings.voicingOn = c.mix > 0.0f;
    settings.inputGain = c.inputGain;
    settings.outputGain = c.outputGain;
    const auto k = qrv::designChain (c.fs, c.mix);

    auto refs = m.refs();

    // Blocks of varying length, so that memory carries across block boundaries.
    std::size_t start = 0;
    for (std::size_t length = 1; start < x[0].size(); length = length * 3 + 1)
    {
        const auto n = std::min (length, x[0].size() - start);
        float* channels[] = { x[0].data() + start, x[1].data() + start };

        if (reference)
            referenceChain (channels, n, k, settings, m);
        else
            qrv::processOversampledBlock<TubeMath> (channels[0], channels[1], n, k, settings, refs);

        start += n;
    }
}
struct Run
{
    std::vector<std::vector<float>> audio;
    Memory memory;
};

template <typename TubeMath>
Run runCase (const ChainCase& c, bool reference)
{
    Run run { twoChannels (c.fs, 20000), {} };
    runBlocks<TubeMath> (run.audio, c, run.memory, reference);
    return run;
}
} // namespace

TEST (SignalChain, BlockPathEqualsThePlainLoopBitForBit)
{
    for (const auto& c : chainCases)
    {
        const auto expected = runCase<qrv::ExactTubeMath> (c, true);
        const auto actual = runCase<qrv::ExactTubeMath> (c, false);

        EXPECT_TRUE (bitEqual (actual.audio[0], expected.audio[0])) << c.fs << " mix " << c.mix;
        EXPECT_TRUE (bitEqual (actual.audio[1], expected.audio[1])) << c.fs << " mix " << c.mix;
        EXPECT_TRUE (bitEqual (actual.memory.flat(), expected.memory.flat())) << c.fs << " mix " << c.mix;
    }
}

TEST (SignalChain, FastTubeMathStaysWithinRoundingOfTheExactChain)
{
    // Only the tube curve differs (a few units in the last place). Without the voicing that stays
    // within a few parts per million. The 10 Hz section's single-precision recursion amplifies its
    // own rounding by about 1 / w^2 (w ~ 0.001 at 48 kHz), so two runs that differ in one unit
    // somewhere drift apart by that rounding noise: about 3e-4 of the peak at 48 kHz, growing with
    // the rate to about 1.5e-3 at 384 kHz.
    for (const auto& c : chainCases)
    {
        const auto exact = runCase<qrv::ExactTubeMath> (c, false);
        const auto fast = runCase<qrv::FastTubeMath> (c, false);

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            float peak = 0.0f;
            float worst = 0.0f;
            for (std::size_t i = 0; i < exact.audio[ch].size(); ++i)
            {
                peak = std::max (peak, std::abs (exact.audio[ch][i]));
                worst = std::max (worst, std::abs (exact.audio[ch][i] - fast.audio[ch][i]));
            }
            EXPECT_LE (worst, (c.mix > 0.0f ? 3e-3f : 5e-6f) * peak) << c.fs << " mix " << c.mix;
        }
    }
}

TEST (SignalChain, StagesThatDoNotRunKeepTheirMemory)
{
    Memory m;
    auto x = twoChannels (48000.0f, 4000);
    runBlocks<qrv::FastTubeMath> (x, { 48000.0f, true, 3.0f, 1.0f, 1.0f }, m, false);
    const auto before = m.flat();

    // mix 0: the sections are skipped, the pre-filter and the tube advance.
    auto y = twoChannels (48000.0f, 4000);
    runBlocks<qrv::FastTubeMath> (y, { 48000.0f, true, 0.0f, 1.0f, 1.0f }, m, false);
    auto after = m.flat();
    const std::size_t preFilterValues = 8, sectionValues = 8 * qrv::numVoicingSections;

    EXPECT_FALSE (bitEqual (std::vector<float> (after.begin(), after.begin() + preFilterValues),
                            std::vector<float> (before.begin(), before.begin() + preFilterValues)));
    EXPECT_TRUE (bitEqual (std::vector<float> (after.begin() + preFilterValues, after.begin() + preFilterValues + sectionValues),
                           std::vector<float> (before.begin() + preFilterValues, before.begin() + preFilterValues + sectionValues)));
    EXPECT_FALSE (bitEqual (std::vector<float> (after.end() - 2, after.end()), std::vector<float> (before.end() - 2, before.end())));

    // Tube off: everything but the pre-filter stands still.
    const auto beforeOff = after;
    runBlocks<qrv::FastTubeMath> (y, { 48000.0f, false, 3.0f, 1.0f, 1.0f }, m, false);
    after = m.flat();
    EXPECT_TRUE (bitEqual (std::vector<float> (after.begin() + preFilterValues, after.end()),
                           std::vector<float> (beforeOff.begin() + preFilterValues, beforeOff.end())));
}

// The chain's memory after a short run of the signal: every value finite and normal.
void settle (Memory& m)
{
    auto x = twoChannels (48000.0f, 1000);
    runBlocks<qrv::FastTubeMath> (x, { 48000.0f, true, 3.0f, 1.0f, 1.0f }, m, false);
}

TEST (SignalChain, ClearNonFiniteZeroesOnlyNonFiniteValues)
{
    Memory m;
    settle (m);
    const auto clean = m.flat();
    auto refs = m.refs();

    EXPECT_FALSE (qrv::clearNonFinite (refs));
    EXPECT_TRUE (bitEqual (m.flat(), clean));

    m.sections[4].y2[1] = std::numeric_limits<float>::quiet_NaN();
    m.tubeFeedback[0] = std::numeric_limits<float>::infinity();
    m.preFilter.x1[0] = -std::numeric_limits<float>::infinity();

    EXPECT_TRUE (qrv::clearNonFinite (refs));
    auto expected = clean;
    expected[0] = 0.0f;                   // pre-filter x1[0]
    expected[8 + 4 * 8 + 7] = 0.0f;       // section 5, y2[1]
    expected[expected.size() - 2] = 0.0f; // tube feedback [0]
    EXPECT_TRUE (bitEqual (m.flat(), expected));
}

TEST (SignalChain, FlushSubnormalsZeroesOnlySubnormalValues)
{
    Memory m;
    settle (m);
    const auto clean = m.flat();
    auto refs = m.refs();

    EXPECT_FALSE (qrv::flushSubnormals (refs));
    EXPECT_TRUE (bitEqual (m.flat(), clean));

    constexpr float smallestNormal = std::numeric_limits<float>::min();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    m.preFilter.y1[1] = smallestNormal * 0.5f;
    m.sections[6].x2[0] = -std::numeric_limits<float>::denorm_min();
    m.tubeFeedback[1] = 1e-40f;
    m.sections[0].y1[0] = -smallestNormal; // the smallest normal values stay as they are
    m.sections[0].y2[0] = smallestNormal;
    m.sections[2].x1[1] = nan;             // non-finite values are not this function's business

    EXPECT_TRUE (qrv::flushSubnormals (refs));
    auto expected = clean;
    expected[5] = 0.0f;                            // pre-filter y1[1]
    expected[8 + 6 * 8 + 2] = 0.0f;                // section 7, x2[0]
    expected[expected.size() - 1] = 0.0f;          // tube feedback [1]
    expected[8 + 0 * 8 + 4] = -smallestNormal;     // section 1, y1[0]
    expected[8 + 0 * 8 + 6] = smallestNormal;      // section 1, y2[0]
    expected[8 + 2 * 8 + 1] = nan;                 // section 3, x1[1]
    EXPECT_TRUE (bitEqual (m.flat(), expected));
}
