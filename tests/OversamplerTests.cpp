// The framework's polyphase IIR oversampler runs its allpass cascades in SIMD lanes (two channels,
// both paths of each); every result must still be, bit for bit, that of the plain sample-by-sample
// cascade. Here the stages are held to a plainly written oversampler, and the lane code and its
// scalar fallback each to a plainly written cascade.
#include "PlainOversampler.h"
#include "ProcessorRig.h"

#include <juce_dsp/processors/juce_PolyphaseIIRCascades.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qrvtest;

namespace
{
using Cascades = juce::dsp::detail::PolyphaseIIRCascades<float>;
using Oversampler = juce::dsp::Oversampling<float>;

// Equal bits, or both NaN: which NaN an operation returns is not part of the arithmetic.
bool sameValue (float a, float b)
{
    return bitEqual (a, b) || (std::isnan (a) && std::isnan (b));
}

// The first difference between two blocks of the same shape, described; empty when equal.
std::string firstDifference (const juce::dsp::AudioBlock<const float>& actual, const juce::dsp::AudioBlock<const float>& expected)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return "shapes differ";

    for (std::size_t ch = 0; ch < actual.getNumChannels(); ++ch)
        for (std::size_t i = 0; i < actual.getNumSamples(); ++i)
        {
            const float a = actual.getSample (static_cast<int> (ch), static_cast<int> (i));
            const float e = expected.getSample (static_cast<int> (ch), static_cast<int> (i));

            if (! sameValue (a, e))
                return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": "
                       + std::to_string (a) + " instead of " + std::to_string (e);
        }

    return {};
}

// Channel c of a test input: a voice-like signal, a different one on every channel.
Channels voices (std::size_t numChannels, std::size_t numSamples)
{
    Channels out;
    for (std::size_t c = 0; c < numChannels; ++c)
        out.push_back (vocalLikeSignal (48000.0 * (1.0 + 0.13 * static_cast<double> (c)), numSamples, 0.9f));
    return out;
}

juce::dsp::AudioBlock<float> blockOf (Channels& audio, std::vector<float*>& pointers, std::size_t start, std::size_t numSamples)
{
    pointers.clear();
    for (auto& channel : audio)
        pointers.push_back (channel.data() + start);
    return { pointers.data(), pointers.size(), numSamples };
}

// Something for the down stages to take back that the up stages did not make: the oversampled
// block bent by a memoryless curve, as a saturator would.
void bend (const juce::dsp::AudioBlock<float>& block)
{
    for (std::size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        for (std::size_t i = 0; i < block.getNumSamples(); ++i)
            x[i] = std::tanh (2.5f * x[i]) - 0.1f * x[i];
    }
}

struct OversamplerCase
{
    std::size_t oversamplerChannels, blockChannels, preparedSize;
    std::vector<std::size_t> blockSizes; // cycled over the signal
};
} // namespace

TEST (PolyphaseOversampler, StagesMatchThePlainCascadeBitForBit)
{
    const OversamplerCase cases[] = {
        { 2, 2, 512, { 512 } },
        { 2, 2, 480, { 1, 7, 480, 333, 2, 479 } },
        { 1, 1, 64, { 64, 63, 1, 17 } },
        { 2, 1, 256, { 256, 11, 255 } }, // a mono block through the processor's stereo oversampler
        { 3, 3, 100, { 100, 37, 1 } },
        { 5, 4, 128, { 128, 9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("oversampler channels " + std::to_string (c.oversamplerChannels) + ", block channels "
                      + std::to_string (c.blockChannels) + ", prepared " + std::to_string (c.preparedSize));

        Oversampler oversampler (c.oversamplerChannels, 2, Oversampler::filterHalfBandPolyphaseIIR, true, false);
        PlainOversampler plain (c.oversamplerChannels);
        oversampler.initProcessing (c.preparedSize);
        plain.initProcessing (c.preparedSize);

        const std::size_t length = 6000;
        auto actual = voices (c.blockChannels, length);
        auto expected = actual;
        std::vector<float*> actualPointers, expectedPointers;
        std::size_t start = 0;

        for (std::size_t b = 0; start < length; ++b)
        {
            const auto n = std::min (c.blockSizes[b % c.blockSizes.size()], length - start);

            // Half-way through, both forget everything, as on a host's reset.
            if (start < length / 2 && start + n >= length / 2)
            {
                oversampler.reset();
                plain.reset();
            }

            auto actualBlock = blockOf (actual, actualPointers, start, n);
            auto expectedBlock = blockOf (expected, expectedPointers, start, n);
            const auto actualUp = oversampler.processSamplesUp (actualBlock);
            const auto expectedUp = plain.processSamplesUp (expectedBlock);

            const auto upDifference = firstDifference (actualUp, expectedUp);
            ASSERT_TRUE (upDifference.empty()) << "up, block " << b << " of " << n << ": " << upDifference;

            bend (actualUp);
            bend (expectedUp);
            oversampler.processSamplesDown (actualBlock);
            plain.processSamplesDown (expectedBlock);

            const auto downDifference = firstDifference (actualBlock, expectedBlock);
            ASSERT_TRUE (downDifference.empty()) << "down, block " << b << " of " << n << ": " << downDifference;
            start += n;
        }
    }
}

namespace
{
// One stage's cascades with made-up coefficients, run by one implementation and by the plain
// cascade on the same input, in blocks, state carried across them.
struct CascadeRun
{
    std::size_t numChannels;
    int numCoefficients;
    std::vector<float> coefficients;
    juce::AudioBuffer<float> state, plainState;
    std::vector<float> delays, plainDelays;

    CascadeRun (std::size_t channels, int n)
        : numChannels (channels), numCoefficients (n),
          state (static_cast<int> (channels), n), plainState (static_cast<int> (channels), n),
          delays (channels), plainDelays (channels)
    {
        // Allpass coefficients from 0.03 to 0.97, in no particular order.
        for (int k = 0; k < n; ++k)
            coefficients.push_back (0.03f + 0.94f * std::fmod (0.618034f * static_cast<float> (k + 1), 1.0f));
        state.clear();
        plainState.clear();
    }

    Cascades::Paths paths() { return { coefficients.data(), numCoefficients, juce::dsp::AudioBlock<float> (state) }; }

    PlainAllpassPath plainPath (bool direct, std::size_t channel)
    {
        const auto numDirect = static_cast<std::size_t> (numCoefficients - numCoefficients / 2);
        const auto begin = direct ? coefficients.begin() : coefficients.begin() + static_cast<long> (numDirect);
        const auto end = direct ? coefficients.begin() + static_cast<long> (numDirect) : coefficients.end();
        PlainAllpassPath path ({ begin, end }, 1);
        const auto* row = plainState.getReadPointer (static_cast<int> (channel));
        std::copy (row + (direct ? 0 : numDirect), row + (direct ? numDirect : static_cast<std::size_t> (numCoefficients)), path.s[0].begin());
        return path;
    }

    void keepPlainPath (const PlainAllpassPath& path, bool direct, std::size_t channel)
    {
        const auto numDirect = static_cast<std::size_t> (numCoefficients - numCoefficients / 2);
        std::copy (path.s[0].begin(), path.s[0].end(), plainState.getWritePointer (static_cast<int> (channel)) + (direct ? 0 : numDirect));
    }

    // The reference: channel by channel, sample by sample.
    void plainUp (const Channels& in, Channels& out)
    {
        for (std::size_t ch = 0; ch < numChannels; ++ch)
        {
            auto direct = plainPath (true, ch), delayed = plainPath (false, ch);
            for (std::size_t i = 0; i < in[ch].size(); ++i)
            {
                out[ch][2 * i] = direct.run (0, in[ch][i]);
                out[ch][2 * i + 1] = delayed.run (0, in[ch][i]);
            }
            keepPlainPath (direct, true, ch);
            keepPlainPath (delayed, false, ch);
        }
    }

    void plainDown (const Channels& in, Channels& out)
    {
        for (std::size_t ch = 0; ch < numChannels; ++ch)
        {
            auto direct = plainPath (true, ch), delayed = plainPath (false, ch);
            for (std::size_t i = 0; i < out[ch].size(); ++i)
            {
                out[ch][i] = (plainDelays[ch] + direct.run (0, in[ch][2 * i])) * 0.5f;
                plainDelays[ch] = delayed.run (0, in[ch][2 * i + 1]);
            }
            keepPlainPath (direct, true, ch);
            keepPlainPath (delayed, false, ch);
        }
    }

    bool stateMatches() const
    {
        for (std::size_t ch = 0; ch < numChannels; ++ch)
        {
            for (int k = 0; k < numCoefficients; ++k)
                if (! sameValue (state.getSample (static_cast<int> (ch), k), plainState.getSample (static_cast<int> (ch), k)))
                    return false;
            if (! sameValue (delays[ch], plainDelays[ch]))
                return false;
        }
        return true;
    }
};

enum class Implementation { scalar, lanes, chosen };

const char* nameOf (Implementation i)
{
    return i == Implementation::scalar ? "scalar" : i == Implementation::lanes ? "lanes" : "chosen";
}

void runUp (Implementation which, const Cascades::Paths& paths, const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& out)
{
    if (which == Implementation::scalar)
        Cascades::upScalar (paths, in, out);
    else if (which == Implementation::chosen)
        Cascades::up (paths, in, out);
   #if JUCE_USE_SIMD && defined(__SSE2__)
    else
        Cascades::upLanes (paths, in, out);
   #endif
}

void runDown (Implementation which, const Cascades::Paths& paths, float* delays, const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& out)
{
    if (which == Implementation::scalar)
        Cascades::downScalar (paths, delays, in, out);
    else if (which == Implementation::chosen)
        Cascades::down (paths, delays, in, out);
   #if JUCE_USE_SIMD && defined(__SSE2__)
    else
        Cascades::downLanes (paths, delays, in, out);
   #endif
}

// Noise with a wide spread of magnitudes, and now and then an extreme value: what it does to the
// state must be the same in every implementation too.
Channels testInput (std::size_t numChannels, std::size_t numSamples, std::uint32_t seed, bool withExtremes)
{
    Channels out (numChannels, std::vector<float> (numSamples));
    for (auto& channel : out)
        for (auto& v : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            const float u = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
            v = u * std::pow (10.0f, static_cast<float> (seed % 7) - 3.0f);
            if (withExtremes && seed % 97 == 0)
                v = seed % 3 == 0 ? std::numeric_limits<float>::infinity() : 1e-40f;
        }
    return out;
}
} // namespace

TEST (PolyphaseIIRCascades, EveryImplementationMatchesThePlainCascade)
{
    // From one coefficient up to past the longest cascade the lanes take (the scalar code takes
    // those); odd counts leave the delayed path one section short.
    std::vector<Implementation> implementations { Implementation::scalar, Implementation::chosen };
    if constexpr (Cascades::hasLanes)
        implementations.push_back (Implementation::lanes);

    for (const auto which : implementations)
        for (int numCoefficients = 1; numCoefficients <= 2 * Cascades::maxLaneSections + 2; ++numCoefficients)
            for (const std::size_t numChannels : { 1u, 2u, 3u, 4u })
                for (const bool withExtremes : { false, true })
                {
                    CascadeRun run (numChannels, numCoefficients);
                    if (which == Implementation::lanes && ! Cascades::canRunInLanes (run.paths()))
                        continue;

                    SCOPED_TRACE (std::string (nameOf (which)) + ", " + std::to_string (numCoefficients) + " coefficients, "
                                  + std::to_string (numChannels) + " channels" + (withExtremes ? ", extremes" : ""));
                    std::uint32_t seed = static_cast<std::uint32_t> (numCoefficients * 31 + static_cast<int> (numChannels));

                    for (const std::size_t n : { 5u, 1u, 0u, 64u, 33u })
                    {
                        // Up-sampling.
                        auto in = testInput (numChannels, n, ++seed, withExtremes);
                        Channels up (numChannels, std::vector<float> (2 * n)), plainUp = up;
                        std::vector<float*> inPointers, upPointers;
                        runUp (which, run.paths(), blockOf (in, inPointers, 0, n), blockOf (up, upPointers, 0, 2 * n));
                        run.plainUp (in, plainUp);

                        for (std::size_t ch = 0; ch < numChannels; ++ch)
                            for (std::size_t i = 0; i < 2 * n; ++i)
                                ASSERT_TRUE (sameValue (up[ch][i], plainUp[ch][i])) << "up, block of " << n << ", channel " << ch << ", sample " << i;
                        ASSERT_TRUE (run.stateMatches()) << "after up, block of " << n;

                        // Down-sampling, on another input.
                        auto oversampled = testInput (numChannels, 2 * n, ++seed, withExtremes);
                        Channels down (numChannels, std::vector<float> (n)), plainDown = down;
                        std::vector<float*> downPointers;
                        runDown (which, run.paths(), run.delays.data(), blockOf (oversampled, upPointers, 0, 2 * n), blockOf (down, downPointers, 0, n));
                        run.plainDown (oversampled, plainDown);

                        for (std::size_t ch = 0; ch < numChannels; ++ch)
                            for (std::size_t i = 0; i < n; ++i)
                                ASSERT_TRUE (sameValue (down[ch][i], plainDown[ch][i])) << "down, block of " << n << ", channel " << ch << ", sample " << i;
                        ASSERT_TRUE (run.stateMatches()) << "after down, block of " << n;
                    }
                }
}

TEST (PolyphaseIIRCascades, LanesTakeFloatOnSse2AndOnlyCascadesTheyHold)
{
   #if JUCE_USE_SIMD && defined(__SSE2__)
    EXPECT_TRUE (Cascades::hasLanes);
   #else
    EXPECT_FALSE (Cascades::hasLanes);
   #endif
    EXPECT_FALSE (juce::dsp::detail::PolyphaseIIRCascades<double>::hasLanes);

    CascadeRun longest (2, 2 * Cascades::maxLaneSections), tooLong (2, 2 * Cascades::maxLaneSections + 1), empty (2, 0);
    EXPECT_EQ (Cascades::canRunInLanes (longest.paths()), Cascades::hasLanes);
    EXPECT_FALSE (Cascades::canRunInLanes (tooLong.paths()));
    EXPECT_FALSE (Cascades::canRunInLanes (empty.paths()));
}

// With snapping at block ends turned off, the stages snap exactly where the caller asks, as the
// plain oversampler does at the same positions, and say when their memory is all zero.
TEST (PolyphaseOversampler, SnapsWhereTheCallerAsksAndKnowsWhenItsMemoryIsClear)
{
    // A phrase, then a whisper below the snapping threshold (1e-8), then digital silence.
    const std::size_t loud = 2000, whisper = 3000, silence = 1500, length = loud + whisper + silence;
    auto input = voices (2, length);
    for (auto& channel : input)
    {
        std::transform (channel.begin() + loud, channel.begin() + loud + whisper, channel.begin() + loud, [] (float v) { return v * 2e-9f; });
        std::fill (channel.begin() + loud + whisper, channel.end(), 0.0f);
    }

    Oversampler oversampler (2, 2, Oversampler::filterHalfBandPolyphaseIIR, true, false);
    PlainOversampler plain (2);
    oversampler.setSnapsToZeroAtBlockEnd (false);
    plain.setSnapsToZeroAtBlockEnd (false);
    oversampler.initProcessing (128);
    plain.initProcessing (128);
    EXPECT_TRUE (oversampler.isMemoryClear()) << "after preparation";

    auto actual = input, expected = input;
    std::vector<float*> actualPointers, expectedPointers;
    bool clearBeforeSnapping = false, clearAfterSnapping = false;

    // Blocks of 128 (the last shorter), snapped every 300 samples, which blocks never line up with.
    for (std::size_t start = 0, sinceSnap = 0; start < length;)
    {
        const auto n = std::min ({ std::size_t { 128 }, length - start, 300 - sinceSnap });
        auto actualBlock = blockOf (actual, actualPointers, start, n);
        auto expectedBlock = blockOf (expected, expectedPointers, start, n);
        bend (oversampler.processSamplesUp (actualBlock));
        bend (plain.processSamplesUp (expectedBlock));
        oversampler.processSamplesDown (actualBlock);
        plain.processSamplesDown (expectedBlock);
        ASSERT_EQ (firstDifference (actualBlock, expectedBlock), "") << "block at " << start;

        start += n;
        sinceSnap += n;
        if (sinceSnap == 300)
        {
            sinceSnap = 0;
            clearBeforeSnapping = clearBeforeSnapping || (start < loud + whisper && oversampler.isMemoryClear());
            oversampler.snapToZero();
            plain.snapToZero();
            clearAfterSnapping = clearAfterSnapping || oversampler.isMemoryClear();
        }
    }

    EXPECT_FALSE (clearBeforeSnapping) << "the whisper's memory was taken for zero";
    EXPECT_TRUE (clearAfterSnapping) << "snapping in the silence did not clear the memory";
    EXPECT_TRUE (oversampler.isMemoryClear()) << "at the end of the silence";

    // The whisper alone, unsnapped, leaves memory behind. A snap clears the filter values; the
    // down stage's last delayed output is a sample, not a filter value, and is not snapped: in the
    // next silent block it passes into the first stage, whose memory the next snap clears. With
    // the framework's default, every block ends snapped.
    Oversampler atBlockEnd (2, 2, Oversampler::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (128);
    atBlockEnd.initProcessing (128);
    Channels quiet { std::vector<float> (128), std::vector<float> (128) }, zeros = quiet;
    for (std::size_t ch = 0; ch < 2; ++ch)
        std::copy_n (input[ch].begin() + loud + 1000, 128, quiet[ch].begin());

    const auto play = [&actualPointers] (Oversampler& o, Channels audio) {
        auto block = blockOf (audio, actualPointers, 0, 128);
        o.processSamplesUp (block);
        o.processSamplesDown (block);
    };

    play (oversampler, quiet);
    play (atBlockEnd, quiet);
    EXPECT_FALSE (oversampler.isMemoryClear()) << "after the whisper";

    oversampler.snapToZero();
    play (oversampler, zeros);
    play (atBlockEnd, zeros);
    oversampler.snapToZero();
    EXPECT_TRUE (oversampler.isMemoryClear()) << "after a snap, a silent block and a snap";
    EXPECT_TRUE (atBlockEnd.isMemoryClear()) << "after the whisper and a silent block, each snapped at its end";

    oversampler.reset();
    EXPECT_TRUE (oversampler.isMemoryClear()) << "after reset";
}
