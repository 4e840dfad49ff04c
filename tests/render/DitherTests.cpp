// The TPDF quantiser: on the grid, within +-1.5 LSB of the signal, zero-mean error whose size does
// not follow the signal, and the same numbers for the same seed.

#include "Dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct ErrorStats
{
    double mean = 0.0, rms = 0.0, maxAbs = 0.0;
};

ErrorStats quantisationError (int bits, double level, int n = 200000)
{
    TpdfQuantiser q (bits, 99);
    const double lsb = 1.0 / (double) (1 << (bits - 1));
    const int shift = 32 - bits;
    ErrorStats s;
    for (int i = 0; i < n; ++i)
    {
        const float x = (float) (level * std::sin (0.001 * i));
        const auto code = q (x);
        EXPECT_EQ (code % (1 << shift), 0) << "left-justified on the grid";
        const double e = ((double) (code >> shift) * lsb - (double) x) / lsb;
        s.mean += e;
        s.rms += e * e;
        s.maxAbs = std::max (s.maxAbs, std::fabs (e));
    }
    s.mean /= n;
    s.rms = std::sqrt (s.rms / n);
    return s;
}
} // namespace

TEST (Dither, ErrorIsTriangularPlusRoundingWhateverTheSignal)
{
    for (int bits : { 16, 24 })
    {
        // A signal far below one step, one a few steps high and a loud one.
        for (double levelInLsb : { 0.1, 3.0, 10000.0 })
        {
            const auto s = quantisationError (bits, levelInLsb / (double) (1 << (bits - 1)));
            EXPECT_LE (s.maxAbs, 1.5) << bits << " bits, level " << levelInLsb;
            EXPECT_NEAR (s.mean, 0.0, 0.01) << bits << " bits, level " << levelInLsb;
            // TPDF of +-1 LSB plus rounding: variance 1/6 + 1/12 = 1/4 LSB squared.
            EXPECT_NEAR (s.rms, 0.5, 0.02) << bits << " bits, level " << levelInLsb;
        }
    }
}

TEST (Dither, FullScaleClipsInsteadOfWrapping)
{
    TpdfQuantiser q (16, 1);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (q (1.5f) >> 16, 32767);
        EXPECT_EQ (q (-1.5f) >> 16, -32768);
    }
}

TEST (Dither, TheSameSeedGivesTheSameNumbers)
{
    TpdfQuantiser a (16, 7), b (16, 7), c (16, 8);
    int differ = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = 0.001f * (float) i / 1000.0f;
        const auto ca = a (x), cb = b (x), cc = c (x);
        EXPECT_EQ (ca, cb);
        differ += ca != cc;
    }
    EXPECT_GT (differ, 100);
}
