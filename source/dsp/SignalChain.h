#pragma once

#include "PeakingFilter.h"
#include "TubeShaper.h"
#include "Voicing.h"

#include <array>
#include <cstddef>

namespace qrv
{

/** The chain's memory, which the processor owns as named members. Slot c of every array belongs to
    channel c. */
struct ChainState
{
    BiquadState& preFilter;
    std::array<BiquadState*, numVoicingSections> voicing; // in signal order
    float (&tubeFeedback)[2];
};

/** What one block does, decided once from the parameter snapshot. */
struct ChainSettings
{
    bool tubeOn = true;
    bool voicingOn = false;  // mix above 0: otherwise the voicing sections neither run nor advance
    float inputGain = 1.0f;
    float outputGain = 1.0f;
};

/** The tube curve with the platform's own single-precision tanh and pow, sample by sample. */
struct ExactTubeMath
{
    static void applyCurve (float* samples, std::size_t numSamples) noexcept;
};

/** The tube curve with a vectorised tanh where the platform has one (glibc's libmvec: at most
    vectorTanhMaxUlps from the scalar tanhf) and the powers as double-precision products rounded once
    to float (within one unit in the last place of powf). Elsewhere tanh is the scalar one. */
struct FastTubeMath
{
    static void applyCurve (float* samples, std::size_t numSamples) noexcept;
};

/** Measured bound of the vectorised tanh against the scalar one; tests hold it. */
inline constexpr int vectorTanhMaxUlps = 2;

/** tanh of numSamples values, four at a time where a vector version exists. */
void vectorTanh (const float* in, float* out, std::size_t numSamples) noexcept;

/** Runs one oversampled block, two channels, in place: the pre-filter; then, with the tube on, the
    tube stage, the voicing sections while settings.voicingOn, and the two gains. The channels are
    independent and run side by side; per channel the result is that of the sample-by-sample chain. */
template <typename TubeMath>
void processOversampledBlock (float* channel0, float* channel1, std::size_t numSamples,
                              const ChainCoefficients& coefficients, const ChainSettings& settings,
                              ChainState& state) noexcept;

extern template void processOversampledBlock<ExactTubeMath> (float*, float*, std::size_t, const ChainCoefficients&,
                                                             const ChainSettings&, ChainState&) noexcept;
extern template void processOversampledBlock<FastTubeMath> (float*, float*, std::size_t, const ChainCoefficients&,
                                                            const ChainSettings&, ChainState&) noexcept;

/** Sets every non-finite value in the chain's memory to zero; true if there was one. Finite values
    are never touched, so finite signals are unaffected. */
bool clearNonFinite (ChainState& state) noexcept;

/** True when every value in the chain's memory is exactly zero: silence in then gives exact silence
    out and leaves the memory as it is. */
bool isClear (const ChainState& state) noexcept;

/** Sets every subnormal value in the chain's memory to exactly zero; true if there was one.

    After the input falls silent, the recursive sections decay into the subnormal range and then sit
    there for ever in a rounding limit cycle (in that range a float step is absolute, not relative),
    so without this the output would never be silent again and every sample would pay the
    processor's subnormal penalty. Values in the normal range are never touched. The host's
    floating-point environment is left as it is: this is the only flushing the chain does. */
bool flushSubnormals (ChainState& state) noexcept;

} // namespace qrv
