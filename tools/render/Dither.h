#pragma once

#include <cmath>
#include <cstdint>

// Quantises float samples to a signed integer grid of `bits` bits with triangular (TPDF) dither of
// +-1 LSB: the sum of two independent uniform values, which makes the error's mean and variance
// independent of the signal. Deterministic for a given seed, so a file renders to the same bytes
// whichever worker takes it.
class TpdfQuantiser
{
public:
    TpdfQuantiser (int bits, std::uint64_t seed) noexcept
        : scale ((double) (std::int64_t { 1 } << (bits - 1))),
          shift (32 - bits),
          state (seed | 1u)
    {
    }

    // The sample on the grid, left-justified in 32 bits (libsndfile's integer convention).
    std::int32_t operator() (float sample) noexcept
    {
        const double dither = uniform() + uniform() - 1.0; // -1..+1 LSB, triangular
        const double scaled = std::nearbyint ((double) sample * scale + dither);
        const double clamped = scaled < -scale ? -scale : (scaled > scale - 1.0 ? scale - 1.0 : scaled);
        return (std::int32_t) ((std::int64_t) clamped * (std::int64_t { 1 } << shift));
    }

private:
    double uniform() noexcept // 0..1, xorshift64*
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return (double) ((state * 2685821657736338717ull) >> 11) * (1.0 / 9007199254740992.0);
    }

    double scale;
    int shift;
    std::uint64_t state;
};
