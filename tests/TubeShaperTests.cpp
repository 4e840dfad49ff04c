/*
 * Checks the tube stage against a double-precision copy of its curve, 1.2 × (tanh(0.6 s) + 0.004
 * s³ + 0.001 s⁵) with s = y × drive. qrv::tubeShape takes an input and a feedback state that it
 * updates. From the tests, each output is the curve plus 0.1 × the previous output, and the state
 * then holds that output. Tests that want the bare curve therefore start the state at zero. The
 * array paths, FastTubeMath::applyCurve and ExactTubeMath::applyCurve, work in place, and
 * vectorTanh is held to qrv::vectorTanhMaxUlps. Most comparisons are bit-for-bit or in ulps, so a
 * rounding change in any path shows up.
 */
#include "TestSignals.h"
#include "dsp/SignalChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace qrvtest;

namespace
{
// The curve in double precision, from the same single-precision s.
double idealCurve (float y)
{
    // The product is formed in float before widening, so the reference rounds s exactly as the
    // stage does and differs only in the tanh and the powers.
    const double s = static_cast<double> (y * qrv::tube::drive);
    return 1.2 * (std::tanh (0.6 * s) + 0.004 * s * s * s + 0.001 * s * s * s * s * s);
}

// A zeroed state adds no feedback on the first call, so the result is the curve alone.
float shapeFromRest (float y)
{
    float feedback = 0.0f;
    return qrv::tubeShape (y, feedback);
}
} // namespace

TEST (TubeShape, DriveIsOneFloatStepAbove1point9)
{
    // This uses bit equality rather than EXPECT_FLOAT_EQ so that a drive one step off, at 1.9f or
    // two steps up, fails.
    EXPECT_TRUE (bitEqual (qrv::tube::drive, std::nextafter (1.9f, 2.0f)));
}

TEST (TubeShape, ValuesFromRest)
{
    struct Case { float y; double approx; };
    // Worked for y = 1: s = 1.9, so tanh(1.14) ≈ 0.814, 0.004 × 6.859 ≈ 0.027 and 0.001 × 24.76 ≈
    // 0.025. The sum is ≈ 0.866, and × 1.2 ≈ 1.04. The relative 2e-6 allows some tens of float
    // ulps.
    for (const Case c : { Case { 0.5f, 0.62 }, Case { 1.0f, 1.04 }, Case { 2.0f, 2.39 }, Case { 3.0f, 9.31 }, Case { -1.0f, -1.04 } })
    {
        const float out = shapeFromRest (c.y);
        EXPECT_NEAR (out, idealCurve (c.y), 2e-6 * std::abs (idealCurve (c.y))) << c.y;
        EXPECT_NEAR (out, c.approx, 0.005) << c.y;
    }
}

TEST (TubeShape, ConstantInputSettlesAtTheCurveOverPointNine)
{
    float feedback = 0.0f;
    float out = 0.0f;
    // Each step leaves a tenth of the remaining error in the state, so 100 steps settle to the
    // float's last bit.
    for (int n = 0; n < 100; ++n)
        out = qrv::tubeShape (1.0f, feedback);

    EXPECT_NEAR (out, idealCurve (1.0f) / 0.9, 1e-5);
    // 1.04 / 0.9 ≈ 1.156.
    EXPECT_NEAR (out, 1.16, 0.005);
    EXPECT_TRUE (bitEqual (feedback, out));
}

TEST (TubeShape, FeedbackDiesAwayWithZeroInput)
{
    float feedback = 1.0f;
    // With zero input the curve gives 0, so each output is a tenth of the state: 1 → 0.1 → 0.01.
    EXPECT_FLOAT_EQ (qrv::tubeShape (0.0f, feedback), 0.1f);
    EXPECT_FLOAT_EQ (qrv::tubeShape (0.0f, feedback), 0.01f);
}

TEST (TubeShape, SmallSignalGainIs1point37BeforeFeedback)
{
    // At 1e-4 the cubic and quintic terms are below 1e-11, so the ratio is the slope at zero,
    // 1.368.
    EXPECT_NEAR (shapeFromRest (1e-4f) / 1e-4f, 1.2 * 0.6 * 1.9, 1e-4);

    // With its feedback the stage gains 1/0.9 more at DC and 1/1.1 at half the rate.
    float feedback = 0.0f;
    float dc = 0.0f;
    float nyquist = 0.0f;
    for (int n = 0; n < 200; ++n)
        dc = qrv::tubeShape (1e-4f, feedback);
    // The state is reset so the alternating run starts from rest, untouched by the DC run.
    feedback = 0.0f;
    for (int n = 0; n < 200; ++n)
        nyquist = qrv::tubeShape ((n % 2 == 0) ? 1e-4f : -1e-4f, feedback);

    EXPECT_NEAR (dc / 1e-4f, 1.2 * 0.6 * 1.9 / 0.9, 1e-3);
    EXPECT_NEAR (std::abs (nyquist) / 1e-4f, 1.2 * 0.6 * 1.9 / 1.1, 1e-3);
}

TEST (TubeShape, OddSymmetryFromRest)
{
    std::vector<float> ys;
    // The grid is geometric at ratio 1.07 from 1e-6 to 20, about 250 points, covering tiny, linear
    // and saturated inputs.
    for (float y = 1e-6f; y < 20.0f; y *= 1.07f)
        ys.push_back (y);

    std::vector<float> positive (ys), negative (ys.size());
    std::transform (ys.begin(), ys.end(), negative.begin(), [] (float y) { return -y; });
    qrv::FastTubeMath::applyCurve (positive.data(), positive.size());
    qrv::FastTubeMath::applyCurve (negative.data(), negative.size());

    for (std::size_t i = 0; i < ys.size(); ++i)
    {
        // Sign symmetry must be exact in both the scalar path and the in-place array path, so both
        // are checked bit for bit.
        EXPECT_TRUE (bitEqual (shapeFromRest (-ys[i]), -shapeFromRest (ys[i]))) << ys[i];
        EXPECT_TRUE (bitEqual (negative[i], -positive[i])) << ys[i];
    }
}

TEST (TubeShape, RisesSteadily)
{
    float previous = -std::numeric_limits<float>::infinity();
    // The float step accumulates rounding, so the points are only near multiples of 0.001. ASSERT
    // stops at the first non-rising point.
    for (float y = -4.0f; y <= 4.0f; y += 0.001f)
    {
        const float out = shapeFromRest (y);
        ASSERT_GT (out, previous) << y;
        previous = out;
    }
}

TEST (TubeShape, VectorTanhWithinItsUlpBound)
{
    // Every 64th float from 1e-7 to beyond saturation, both signs.
    std::vector<float> in;
    // Adding 64 to the bit pattern of a positive finite float moves exactly 64 representable
    // values up, across binade boundaries too.
    for (float x = 1e-7f; x < 12.0f;)
    {
        in.push_back (x);
        in.push_back (-x);
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof x);
        bits += 64;
        std::memcpy (&x, &bits, sizeof x);
    }

    std::vector<float> out (in.size());
    qrv::vectorTanh (in.data(), out.data(), in.size());

    std::int64_t worst = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
        worst = std::max (worst, ulpDistance (out[i], std::tanh (in[i])));

    EXPECT_LE (worst, qrv::vectorTanhMaxUlps);
}

TEST (TubeShape, FastCurveWithinFourUlpsOfTheExactOne)
{
    // The vectorised curve differs from the scalar one only through tanh (vectorTanhMaxUlps) and the
    // powers (one unit each): the sum stays within four units of the exact curve's result.
    std::vector<float> exact;
    // The step of 0.000731 gives about 16,400 points over the range, not aligned to any binary
    // grid.
    for (float y = -6.0f; y < 6.0f; y += 0.000731f)
        exact.push_back (y);

    auto fast = exact;
    qrv::ExactTubeMath::applyCurve (exact.data(), exact.size());
    qrv::FastTubeMath::applyCurve (fast.data(), fast.size());

    std::int64_t worst = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        worst = std::max (worst, ulpDistance (fast[i], exact[i]));

    EXPECT_LE (worst, 4);
}
