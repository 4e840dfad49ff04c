#pragma once

#include <cmath>

namespace qrv
{

/** The memory of one direct-form-I section: two inputs and two outputs back, one slot per channel. */
struct BiquadState
{
    float x1[2] {};
    float x2[2] {};
    float y1[2] {};
    float y2[2] {};
};

/** One section's coefficients for one block, already divided by a0. */
struct PeakingCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

/** A section at or too near half the rate it is designed for cannot be realised stably in single
    precision (sin w reaches 0 and a2 reaches 1), so it is left out: it becomes a pass-through. Such
    a section would act at or above twice the host rate (the chain runs four times oversampled), far
    above anything the down-sampler lets through, so leaving it out changes nothing audible. The
    margin (design frequency 0.499 of the host rate) keeps every real rate from 22050 Hz up exactly
    as designed while leaving the stability triangle a margin of about 4e-5, far above rounding. */
inline constexpr float highestDesignOmega = 0.998f * 3.14159265f;

/** Peaking equaliser of the Audio EQ Cookbook, in single precision:
        w = 2 pi f / fs,  alpha = sin w / (2 Q),  A = 10^(G / 40)
        H(z) = (1 + alpha A  - 2 cos w z^-1 + (1 - alpha A) z^-2)
             / (1 + alpha/A  - 2 cos w z^-1 + (1 - alpha/A) z^-2)
    twoPiF is the single-precision product 2 pi f, so that every caller divides the same constant.
    Dividing by 2Q is exact for the factors 0.5, 0.25 and 0.125 (Q 1, 2, 4). */
inline PeakingCoefficients designPeaking (float twoPiF, float fs, float q, float A) noexcept
{
    const float omega = twoPiF / fs;

    // Written so that a NaN or infinite omega (fs of zero or garbage) also ends up a pass-through.
    if (! (omega < highestDesignOmega))
        return {};

    const float s = std::sin (omega);
    const float c = std::cos (omega);
    const float alpha = s / (2.0f * q);
    const float a0 = alpha / A + 1.0f;
    const float b1 = (c * -2.0f) / a0;

    PeakingCoefficients k { (alpha * A + 1.0f) / a0, b1, (1.0f - alpha * A) / a0, b1, (1.0f - alpha / A) / a0 };

    // For a section far below the rate (the 10 Hz one at host rates from about 148 kHz), 1 + a1 + a2
    // is of the order w^2, below the spacing of floats near 2, and rounding can put a pole on the
    // unit circle at z = 1. Step a1 (and b1 with it) towards zero until both poles are strictly
    // inside; a design that is already stable is left exactly as it is. (NaN compares false.)
    while (static_cast<double> (std::abs (k.a1)) >= 1.0 + static_cast<double> (k.a2))
    {
        k.a1 = std::nextafter (k.a1, 0.0f);
        k.b1 = k.a1;
    }

    return k;
}

/** Runs one direct-form-I step on channel ch: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed left
    to right. */
inline float runSection (const PeakingCoefficients& k, BiquadState& s, int ch, float x) noexcept
{
    const float y = k.b0 * x + k.b1 * s.x1[ch] + k.b2 * s.x2[ch] - k.a1 * s.y1[ch] - k.a2 * s.y2[ch];
    s.x2[ch] = s.x1[ch];
    s.x1[ch] = x;
    s.y2[ch] = s.y1[ch];
    s.y1[ch] = y;
    return y;
}

} // namespace qrv
