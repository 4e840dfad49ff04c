#include "Measurements.h"
#include "dsp/TubeShaper.h"

#include <gtest/gtest.h>

namespace
{
// The tube stage's output for a level held at its input: the curve's value under the feedback,
// settled (1 / 0.9 of the curve).
double heldOutput (double tubeInput)
{
    float previous = 0.0f;
    for (int i = 0; i < 200; ++i)
        qrv::tubeShape (static_cast<float> (tubeInput), previous);
    return previous;
}
} // namespace

// The curve in docs/ pairs the level reaching the tube (read with the tube off) with the output
// (tube on); both runs share the pre-filter bit for bit, so each pair is a point of the stage's
// held curve, wherever the pre-filter's single-precision DC gain puts the level.
TEST (MeasuredTubeCurve, EveryPointLiesOnTheStagesHeldCurve)
{
    const auto points = qrv::analysis::measureTubeTransfer (48000.0, 1.5, 60);
    ASSERT_EQ (points.size(), 61u);

    for (const auto& p : points)
    {
        EXPECT_NEAR (p.output, heldOutput (p.tubeInput), 1.0e-6 * std::max (1.0, std::abs (p.output))) << "held " << p.input;
        EXPECT_NEAR (p.tubeInput, p.input, 0.05 * std::abs (p.input) + 1.0e-6) << "held " << p.input;
    }

    EXPECT_NEAR (points.front().input, -1.5, 1e-12);
    EXPECT_NEAR (points.back().input, 1.5, 1e-12);
}

// Against the curve's Taylor series: with y the tube's input, the stage is
// c1 y + c3 y^3 + c5 y^5 + ..., so a sine of amplitude a gives
//   H1 = c1 a + 3/4 c3 a^3 + 10/16 c5 a^5,  H3 = 1/4 c3 a^3 + 5/16 c5 a^5,  H5 = 1/16 c5 a^5.
// At -20 dBFS the terms beyond the fifth power change H3 / H1 by less than 0.001 dB (the feedback
// and the pre-filter shape 1, 3 and 5 kHz alike within 0.001 dB); the seventh power adds about
// 0.25 dB to H5, which is why H5 is held to 0.5 dB only.
TEST (MeasuredHarmonics, ThirdAndFifthMatchTheCurvesSeries)
{
    using namespace qrv::tube;
    const double s1 = drive, k = tanhScale;
    const double c1 = makeup * k * s1;
    const double c3 = makeup * (-k * k * k / 3.0 + static_cast<double> (cubic)) * s1 * s1 * s1;
    const double c5 = makeup * (2.0 * std::pow (k, 5.0) / 15.0 + static_cast<double> (quintic)) * std::pow (s1, 5.0);

    const qrv::analysis::CoherentFrame frame (48000.0, 15);
    const double a = 0.1;
    const auto levels = qrv::analysis::measureHarmonics ({ true, 0.0f, 0.0f, 0.0f }, frame, frame.nearestBin (1000.0),
                                                        static_cast<float> (a), 7);
    ASSERT_EQ (levels.harmonicDbfs.size(), 7u);

    const double h1 = c1 * a + 0.75 * c3 * a * a * a + 0.625 * c5 * std::pow (a, 5.0);
    const double h3 = 0.25 * c3 * a * a * a + 0.3125 * c5 * std::pow (a, 5.0);
    const double h5 = c5 * std::pow (a, 5.0) / 16.0;
    const auto db = [] (double v) { return 20.0 * std::log10 (std::abs (v)); };

    EXPECT_NEAR (levels.harmonicDbfs[2] - levels.harmonicDbfs[0], db (h3 / h1), 0.005);
    EXPECT_NEAR (levels.harmonicDbfs[4] - levels.harmonicDbfs[0], db (h5 / h1), 0.5);
    EXPECT_NEAR (levels.thdPercent, 100.0 * std::abs (h3 / h1), 0.0005);

    // The curve is odd: even harmonics only from rounding.
    for (const std::size_t even : { 1u, 3u, 5u })
        EXPECT_LT (levels.harmonicDbfs[even], -140.0) << "harmonic " << even + 1;
}
