#include "TestSignals.h"
#include "dsp/Voicing.h"

#include <gtest/gtest.h>

#include <string>

using namespace qrvtest;

namespace
{
// Runs one section on channel 0 over x.
std::vector<float> runOver (const qrv::PeakingCoefficients& k, const std::vector<float>& x)
{
    qrv::BiquadState state;
    std::vector<float> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        y[n] = qrv::runSection (k, state, 0, x[n]);
    return y;
}

// The response of the float coefficients themselves, evaluated in double.
double responseDb (const qrv::PeakingCoefficients& k, double w)
{
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    const double b0 = k.b0, b1 = k.b1, b2 = k.b2, a1 = k.a1, a2 = k.a2;
    const auto h = (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    return toDb (std::abs (h));
}

struct SectionCase
{
    std::string name;
    qrv::SectionVoicing voicing;
    float A;
    double peakDb;
};

// Every section with mix at its maximum of 4 (the deepest cuts), and the pre-filter.
std::vector<SectionCase> sectionCases()
{
    std::vector<SectionCase> cases { { "pre-filter", qrv::preFilterVoicing, qrv::preFilterA, 0.1 } };
    const float mix = 4.0f;

    for (std::size_t i = 0; i < qrv::numVoicingSections; ++i)
    {
        const auto& v = qrv::voicingSections[i];
        cases.push_back ({ "section " + std::to_string (i + 1), v,
                           std::pow (10.0f, (v.dbPerMix * mix) / 40.0f), static_cast<double> (v.dbPerMix * mix) });
    }
    return cases;
}

// The sine at w, settled, measured over whole periods.
double measuredGainDb (const qrv::PeakingCoefficients& k, double w)
{
    const auto period = static_cast<std::size_t> (std::lround (2.0 * pi / w));
    const std::size_t settle = 400000;
    const std::size_t length = period * std::max<std::size_t> (20, 200000 / period);
    const auto y = runOver (k, sine (w, settle + length, 0.25f));
    return toDb (amplitudeAt (y, settle, settle + length, w) / 0.25);
}
} // namespace

TEST (PeakingSection, TwoPiFConstantsAreSinglePrecisionTwoPiTimesFrequency)
{
    for (const auto& c : sectionCases())
        EXPECT_EQ (c.voicing.twoPiF, 6.2831855f * c.voicing.designHz) << c.name;

    EXPECT_EQ (qrv::preFilterA, 1.0057731f);
    EXPECT_NEAR (toDb (static_cast<double> (qrv::preFilterA) * qrv::preFilterA), 0.1, 1e-6);
}

TEST (PeakingSection, UnitGainAtHalfTheRateItRunsAt)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : sectionCases())
        {
            const auto k = qrv::designPeaking (c.voicing.twoPiF, static_cast<float> (fs), c.voicing.q, c.A);
            std::vector<float> x (200000);
            for (std::size_t n = 0; n < x.size(); ++n)
                x[n] = (n % 2 == 0) ? 0.5f : -0.5f;

            const auto y = runOver (k, x);
            EXPECT_NEAR (toDb (std::abs (y.back()) / 0.5), 0.0, 5e-3) << c.name << " at " << fs;
        }
}

TEST (PeakingSection, PeakGainAtTheCentre)
{
    // At 48 kHz the single-precision design puts every centre within 0.01 dB of A squared.
    for (const auto& c : sectionCases())
    {
        const auto k = qrv::designPeaking (c.voicing.twoPiF, 48000.0f, c.voicing.q, c.A);
        const double w = static_cast<double> (c.voicing.twoPiF) / 48000.0;
        EXPECT_NEAR (measuredGainDb (k, w), c.peakDb, 0.01) << c.name;
    }
}

TEST (PeakingSection, UnitGainAtZeroFrequency)
{
    // For sections well above DC a constant settles at 1 within 0.002 dB, as the float coefficients
    // say. For the two lowest (10 Hz and 20 Hz, w about 0.001 and 0.003) both sums of
    // (b0 + b1 + b2) / (1 + a1 + a2) are differences of numbers near 2 only w^2 apart, and the
    // recursion's own rounding is amplified by 1 / w^2: single precision leaves up to about 0.35 dB
    // at 44.1 and 48 kHz.
    for (const double fs : { 44100.0, 48000.0 })
        for (const auto& c : sectionCases())
        {
            const auto k = qrv::designPeaking (c.voicing.twoPiF, static_cast<float> (fs), c.voicing.q, c.A);
            const auto y = runOver (k, std::vector<float> (400000, 0.5f));
            const double measured = toDb (y.back() / 0.5);
            const double w = static_cast<double> (c.voicing.twoPiF) / fs;

            if (w > 0.01)
            {
                EXPECT_NEAR (measured, responseDb (k, 0.0), 1e-3) << c.name << " at " << fs;
            }

            EXPECT_NEAR (measured, 0.0, w < 0.01 ? 0.35 : 2e-3) << c.name << " at " << fs;
        }
}

TEST (PeakingSection, DesignMatchesTheCookbookInDoublePrecision)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : sectionCases())
        {
            const auto k = qrv::designPeaking (c.voicing.twoPiF, static_cast<float> (fs), c.voicing.q, c.A);
            const double w = static_cast<double> (c.voicing.twoPiF) / fs;
            const double alpha = std::sin (w) / (2.0 * static_cast<double> (c.voicing.q));
            const double A = c.A;
            const double a0 = 1.0 + alpha / A;

            EXPECT_NEAR (k.b0, (1.0 + alpha * A) / a0, 1e-6) << c.name;
            EXPECT_NEAR (k.b1, -2.0 * std::cos (w) / a0, 2e-6) << c.name;
            EXPECT_NEAR (k.b2, (1.0 - alpha * A) / a0, 1e-6) << c.name;
            EXPECT_EQ (k.a1, k.b1) << c.name;
            EXPECT_NEAR (k.a2, (1.0 - alpha / A) / a0, 1e-6) << c.name;
        }
}

TEST (PeakingSection, SmallestMixStepCutsEverySection)
{
    // mix 0.1: cuts of 0.6, 0.2, 0.1 (four sections) and 0.01 dB.
    const auto coefficients = qrv::designChain (48000.0f, 0.1f);
    const double expected[] = { -0.6, -0.2, -0.1, -0.1, -0.1, -0.1, -0.01 };

    for (std::size_t i = 0; i < qrv::numVoicingSections; ++i)
    {
        const double w = static_cast<double> (qrv::voicingSections[i].twoPiF) / 48000.0;
        EXPECT_NEAR (responseDb (coefficients.voicing[i], w), expected[i], 2e-3) << "section " << i + 1;
    }
}

TEST (PeakingSection, StableAtEveryHostRateFrom8To384kHz)
{
    // Stability triangle: |a2| < 1 and |a1| < 1 + a2, for every section at every mix extreme.
    for (double fs = 8000.0; fs <= 384000.0; fs *= 1.01)
        for (const float mix : { 0.1f, 4.0f })
        {
            const auto c = qrv::designChain (static_cast<float> (fs), mix);
            std::vector<qrv::PeakingCoefficients> all (c.voicing.begin(), c.voicing.end());
            all.push_back (c.preFilter);

            for (const auto& k : all)
            {
                ASSERT_LT (std::abs (k.a2), 1.0f) << fs;
                ASSERT_LT (std::abs (static_cast<double> (k.a1)), 1.0 + static_cast<double> (k.a2)) << fs;
            }
        }
}

TEST (PeakingSection, OnlySectionsAtHalfTheHostRateAreLeftOut)
{
    const auto isPassThrough = [] (const qrv::PeakingCoefficients& k) {
        return bitEqual (k.b0, 1.0f) && bitEqual (k.b1, 0.0f) && bitEqual (k.b2, 0.0f) && bitEqual (k.a1, 0.0f)
               && bitEqual (k.a2, 0.0f);
    };

    // From 22050 Hz up every section is designed as it stands.
    for (const float fs : { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        const auto c = qrv::designChain (fs, 2.0f);
        EXPECT_FALSE (isPassThrough (c.preFilter));
        for (const auto& k : c.voicing)
            EXPECT_FALSE (isPassThrough (k)) << fs;
    }

    // At 22000 Hz section 5 (11000 Hz) sits exactly at half the rate; at 8000 Hz sections 5 and 7
    // (4500 Hz) are beyond it, while section 6 (3915 Hz) still stands.
    const auto at22000 = qrv::designChain (22000.0f, 2.0f);
    for (std::size_t i = 0; i < qrv::numVoicingSections; ++i)
        EXPECT_EQ (isPassThrough (at22000.voicing[i]), i == 4) << i;

    const auto at8000 = qrv::designChain (8000.0f, 2.0f);
    for (std::size_t i = 0; i < qrv::numVoicingSections; ++i)
        EXPECT_EQ (isPassThrough (at8000.voicing[i]), i == 4 || i == 6) << i;
}
