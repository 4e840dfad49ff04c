#include "SignalChain.h"

#include <algorithm>
#include <cmath>

#if QRV_HAVE_LIBMVEC
 #include <xmmintrin.h>
// glibc's libmvec: four single-precision tanh at once (SSE calling convention).
extern "C" __m128 _ZGVbN4v_tanhf (__m128);
#endif

namespace qrv
{
namespace
{
// The two channels share one register: lane 0 is channel 0, lane 1 channel 1, lanes 2 and 3 idle at
// zero. Lane arithmetic is plain single-precision arithmetic, so each lane computes exactly what
// the scalar chain would.
using Lanes = float __attribute__ ((vector_size (16)));

Lanes broadcast (float v) noexcept { return Lanes { v, v, v, v }; }
Lanes pair (const float (&slots)[2]) noexcept { return Lanes { slots[0], slots[1], 0.0f, 0.0f }; }

void storePair (const Lanes& v, float (&slots)[2]) noexcept
{
    slots[0] = v[0];
    slots[1] = v[1];
}

struct LaneCoefficients
{
    Lanes b0, b1, b2, a1, a2;

    explicit LaneCoefficients (const PeakingCoefficients& k) noexcept
        : b0 (broadcast (k.b0)), b1 (broadcast (k.b1)), b2 (broadcast (k.b2)),
          a1 (broadcast (k.a1)), a2 (broadcast (k.a2))
    {
    }
};

struct LaneState
{
    Lanes x1, x2, y1, y2;

    LaneState() noexcept = default;

    explicit LaneState (const BiquadState& s) noexcept
        : x1 (pair (s.x1)), x2 (pair (s.x2)), y1 (pair (s.y1)), y2 (pair (s.y2))
    {
    }

    void storeTo (BiquadState& s) const noexcept
    {
        storePair (x1, s.x1);
        storePair (x2, s.x2);
        storePair (y1, s.y1);
        storePair (y2, s.y2);
    }
};

// The direct-form-I step of runSection, on both channels at once, with the same summation order.
Lanes runLanes (const LaneCoefficients& k, LaneState& s, Lanes x) noexcept
{
    const Lanes y = k.b0 * x + k.b1 * s.x1 + k.b2 * s.x2 - k.a1 * s.y1 - k.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

Lanes loadSample (const float* channel0, const float* channel1, std::size_t i) noexcept
{
    return Lanes { channel0[i], channel1[i], 0.0f, 0.0f };
}

void storeSample (const Lanes& v, float* channel0, float* channel1, std::size_t i) noexcept
{
    channel0[i] = v[0];
    channel1[i] = v[1];
}

void runPreFilter (float* channel0, float* channel1, std::size_t numSamples,
                   const PeakingCoefficients& coefficients, BiquadState& state) noexcept
{
    const LaneCoefficients k (coefficients);
    LaneState s (state);

    for (std::size_t i = 0; i < numSamples; ++i)
        storeSample (runLanes (k, s, loadSample (channel0, channel1, i)), channel0, channel1, i);

    s.storeTo (state);
}

// Runs numSections consecutive sections over numSamples samples, taking each sample from `in` and
// handing the result to `out`. The sections' memory stays in registers throughout; their
// recursions are independent of each other, so the processor overlaps them.
template <std::size_t numSections, typename Source, typename Sink>
void runSectionGroup (const LaneCoefficients* k, LaneState* memory, std::size_t numSamples, Source&& in, Sink&& out) noexcept
{
    LaneState s[numSections];
    for (std::size_t j = 0; j < numSections; ++j)
        s[j] = memory[j];

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        Lanes y = in (i);
        for (std::size_t j = 0; j < numSections; ++j)
            y = runLanes (k[j], s[j], y);
        out (i, y);
    }

    for (std::size_t j = 0; j < numSections; ++j)
        memory[j] = s[j];
}

// The tube stage's feedback, the voicing sections and the gains, on the output of the tube curve.
// The block goes through in chunks, a few stages at a time; each sample still meets every stage
// in order. The feedback rides with the first group and the gains with the last.
template <bool withVoicing>
void runAfterCurve (float* channel0, float* channel1, std::size_t numSamples, const ChainCoefficients& coefficients,
                    const ChainSettings& settings, ChainState& state) noexcept
{
    const Lanes feedbackGain = broadcast (tube::feedback);
    const Lanes inputGain = broadcast (settings.inputGain);
    const Lanes outputGain = broadcast (settings.outputGain);
    Lanes previous = pair (state.tubeFeedback);

    const auto withFeedback = [&] (std::size_t i) {
        previous = loadSample (channel0, channel1, i) + feedbackGain * previous;
        return previous;
    };
    const auto withGains = [&] (std::size_t i, Lanes y) {
        storeSample ((y * inputGain) * outputGain, channel0, channel1, i);
    };

    if constexpr (! withVoicing)
    {
        for (std::size_t i = 0; i < numSamples; ++i)
            withGains (i, withFeedback (i));
    }
    else
    {
        alignas (16) LaneCoefficients k[numVoicingSections] {
            LaneCoefficients (coefficients.voicing[0]), LaneCoefficients (coefficients.voicing[1]),
            LaneCoefficients (coefficients.voicing[2]), LaneCoefficients (coefficients.voicing[3]),
            LaneCoefficients (coefficients.voicing[4]), LaneCoefficients (coefficients.voicing[5]),
            LaneCoefficients (coefficients.voicing[6])
        };
        alignas (16) LaneState s[numVoicingSections] {
            LaneState (*state.voicing[0]), LaneState (*state.voicing[1]), LaneState (*state.voicing[2]),
            LaneState (*state.voicing[3]), LaneState (*state.voicing[4]), LaneState (*state.voicing[5]),
            LaneState (*state.voicing[6])
        };
        static_assert (numVoicingSections == 7, "the groups below cover seven sections");

        constexpr std::size_t chunk = 128;
        alignas (16) Lanes work[chunk];
        const auto fromWork = [&work] (std::size_t i) { return work[i]; };
        const auto toWork = [&work] (std::size_t i, Lanes y) { work[i] = y; };

        for (std::size_t start = 0; start < numSamples; start += chunk)
        {
            const std::size_t n = std::min (chunk, numSamples - start);

            runSectionGroup<3> (k, s, n, [&] (std::size_t i) { return withFeedback (start + i); }, toWork);
            runSectionGroup<3> (k + 3, s + 3, n, fromWork, toWork);
            runSectionGroup<1> (k + 6, s + 6, n, fromWork, [&] (std::size_t i, Lanes y) { withGains (start + i, y); });
        }

        for (std::size_t j = 0; j < numVoicingSections; ++j)
            s[j].storeTo (*state.voicing[j]);
    }

    storePair (previous, state.tubeFeedback);
}

// Applies clear to every value of the chain's memory; true if it returned true for any (changed it).
template <typename Clear>
bool clearEach (float (&slots)[2], Clear& clear) noexcept
{
    const bool first = clear (slots[0]);
    const bool second = clear (slots[1]);
    return first || second;
}

template <typename Clear>
bool clearEach (BiquadState& s, Clear& clear) noexcept
{
    const bool x1 = clearEach (s.x1, clear);
    const bool x2 = clearEach (s.x2, clear);
    const bool y1 = clearEach (s.y1, clear);
    const bool y2 = clearEach (s.y2, clear);
    return x1 || x2 || y1 || y2;
}

template <typename Clear>
bool clearEach (const ChainState& state, Clear&& clear) noexcept
{
    bool found = clearEach (state.preFilter, clear);
    found = clearEach (state.tubeFeedback, clear) || found;

    for (auto* section : state.voicing)
        found = clearEach (*section, clear) || found;

    return found;
}
} // namespace

void ExactTubeMath::applyCurve (float* samples, std::size_t numSamples) noexcept
{
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const float s = samples[i] * tube::drive;
        samples[i] = tube::combine (std::tanh (tube::tanhScale * s), std::pow (s, 3.0f), std::pow (s, 5.0f));
    }
}

void FastTubeMath::applyCurve (float* samples, std::size_t numSamples) noexcept
{
    constexpr std::size_t chunk = 64;
    alignas (16) float tanhIn[chunk];
    alignas (16) float tanhOut[chunk];
    alignas (16) float cubes[chunk];
    alignas (16) float fifths[chunk];

    for (std::size_t start = 0; start < numSamples; start += chunk)
    {
        float* x = samples + start;
        const std::size_t n = std::min (chunk, numSamples - start);

        for (std::size_t i = 0; i < n; ++i)
        {
            const float s = x[i] * tube::drive;
            tanhIn[i] = tube::tanhScale * s;

            // s^2 is exact in double; the two further products carry a relative error of about
            // 2^-52, far below the final rounding to float.
            const double d = s;
            const double square = d * d;
            cubes[i] = static_cast<float> (square * d);
            fifths[i] = static_cast<float> (square * square * d);
        }

        vectorTanh (tanhIn, tanhOut, n);

        for (std::size_t i = 0; i < n; ++i)
            x[i] = tube::combine (tanhOut[i], cubes[i], fifths[i]);
    }
}

void vectorTanh (const float* in, float* out, std::size_t numSamples) noexcept
{
    std::size_t i = 0;

#if QRV_HAVE_LIBMVEC
    for (; i + 4 <= numSamples; i += 4)
        _mm_storeu_ps (out + i, _ZGVbN4v_tanhf (_mm_loadu_ps (in + i)));

    // A short tail goes through the same vector function, so a value's result never depends on
    // where it falls in the block.
    if (i < numSamples)
    {
        alignas (16) float padded[4] {};
        std::copy (in + i, in + numSamples, padded);
        _mm_store_ps (padded, _ZGVbN4v_tanhf (_mm_load_ps (padded)));
        std::copy (padded, padded + (numSamples - i), out + i);
    }
#else
    for (; i < numSamples; ++i)
        out[i] = std::tanh (in[i]);
#endif
}

template <typename TubeMath>
void processOversampledBlock (float* channel0, float* channel1, std::size_t numSamples,
                              const ChainCoefficients& coefficients, const ChainSettings& settings,
                              ChainState& state) noexcept
{
    runPreFilter (channel0, channel1, numSamples, coefficients.preFilter, state.preFilter);

    if (! settings.tubeOn)
        return;

    // The curve has no memory, so it runs over the whole block at once; the stage's feedback is
    // added afterwards, sample by sample, exactly as if the stage ran in one piece.
    TubeMath::applyCurve (channel0, numSamples);
    TubeMath::applyCurve (channel1, numSamples);

    if (settings.voicingOn)
        runAfterCurve<true> (channel0, channel1, numSamples, coefficients, settings, state);
    else
        runAfterCurve<false> (channel0, channel1, numSamples, coefficients, settings, state);
}

template void processOversampledBlock<ExactTubeMath> (float*, float*, std::size_t, const ChainCoefficients&,
                                                      const ChainSettings&, ChainState&) noexcept;
template void processOversampledBlock<FastTubeMath> (float*, float*, std::size_t, const ChainCoefficients&,
                                                     const ChainSettings&, ChainState&) noexcept;

bool clearNonFinite (ChainState& state) noexcept
{
    return clearEach (state, [] (float& value) noexcept {
        if (std::isfinite (value))
            return false;

        value = 0.0f;
        return true;
    });
}

bool isClear (const ChainState& state) noexcept
{
    return ! clearEach (state, [] (const float& value) noexcept { return std::fpclassify (value) != FP_ZERO; });
}

bool flushSubnormals (ChainState& state) noexcept
{
    return clearEach (state, [] (float& value) noexcept {
        if (std::fpclassify (value) != FP_SUBNORMAL)
            return false;

        value = 0.0f;
        return true;
    });
}

} // namespace qrv
