/*
 * Runs the whole processor, through ProcessorRig, against properties it must keep: it leaves a
 * block untouched before the first prepare, matches a plainly written chain across switch and knob
 * changes, is exact with the tube off, lifts 80 Hz by the measured pre-filter and tube gains, and
 * places its voicing cuts correctly at two rates. It must also stay bounded from 8 to 384 kHz,
 * recover after NaN or infinity, cut oversized blocks into pieces, decay to exact zero and leave
 * the floating-point control bits alone. ReferencePreamp is the specification it is checked
 * against: the same 4x oversampler, the snap grid and a per-sample chain. Comparisons are
 * bit-exact where both sides run identical math, and relative where the tube curve differs in the
 * last place.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <limits>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

#if defined(__SSE__) || defined(__aarch64__)
 // The control bits can only be read on SSE or AArch64; elsewhere the floating-point environment
 // checks compile out.
 #define QRV_TEST_READS_FP_CONTROL 1
#endif

using namespace qrvtest;

namespace
{
// The block frame written out plainly, with its own oversampler of the same configuration, the
// scalar tube math and the sample-by-sample loop: what the processor must do. The decayed memory
// is cleared on the same grid as the processor's.
struct ReferencePreamp
{
    // Two channels, 2^2 = 4x oversampling with half-band polyphase IIR stages, maximum quality,
    // and no integer-latency compensation.
    juce::dsp::Oversampling<float> oversampler { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
    qrv::BiquadState preFilter;
    qrv::BiquadState sections[qrv::numVoicingSections];
    float tubeFeedback[2] {};
    qrv::SnapGrid grid;

    // Snapping at every block end is turned off, so the memory is cleared only where the grid
    // says, as in the processor.
    ReferencePreamp() { oversampler.setSnapsToZeroAtBlockEnd (false); }

    // Each piece handed to processPiece later must be no longer than blockSize.
    void prepare (int blockSize) { oversampler.initProcessing (static_cast<std::size_t> (blockSize)); }

    // Walks the range in pieces the grid allows. After each piece, grid.advance reports whether a
    // grid point was reached, and only then are the chain's subnormals flushed and the
    // oversampler's memory snapped.
    void process (Channels& audio, std::size_t start, std::size_t numSamples, float fs, bool tubeOn, float mix, float inputDb, float outputDb)
    {
        for (std::size_t end = start + numSamples; start < end;)
        {
            const auto n = grid.pieceLength (end - start);
            processPiece (audio, start, n, fs, tubeOn, mix, inputDb, outputDb);
            start += n;

            if (grid.advance (n))
            {
                // ChainState refers to this object's own filter and tube memory, so
                // flushSubnormals clears exactly the state the next piece continues from.
                qrv::ChainState state { preFilter,
                                        { &sections[0], &sections[1], &sections[2], &sections[3], &sections[4], &sections[5], &sections[6] },
                                        tubeFeedback };
                qrv::flushSubnormals (state);
                oversampler.snapToZero();
            }
        }
    }

    // Upsamples 4x, designs the chain for the host rate and mix, and then runs each oversampled
    // sample through the pre-filter, the tube, the voicing sections when mix is above zero, and
    // the gains. It then downsamples back into the same host channels.
    void processPiece (Channels& audio, std::size_t start, std::size_t numSamples, float fs, bool tubeOn, float mix, float inputDb, float outputDb)
    {
        std::vector<float*> pointers;
        for (auto& channel : audio)
            pointers.push_back (channel.data() + start);

        // A view over the caller's channels from start, so processSamplesDown writes the result
        // back in place.
        juce::dsp::AudioBlock<float> block (pointers.data(), pointers.size(), numSamples);
        auto up = oversampler.processSamplesUp (block);
        const auto k = qrv::designChain (fs, mix);
        const float gIn = juce::Decibels::decibelsToGain (inputDb);
        // The output gain is the inverse of outputDb, so equal input and output settings cancel.
        const float gOut = juce::Decibels::decibelsToGain (-outputDb);

        // Exactly two channels are assumed, matching the two tube feedback values.
        for (int ch = 0; ch < 2; ++ch)
            for (std::size_t i = 0; i < up.getNumSamples(); ++i)
            {
                float y = qrv::runSection (k.preFilter, preFilter, ch, up.getSample (ch, static_cast<int> (i)));

                if (tubeOn)
                {
                    y = qrv::tubeShape (y, tubeFeedback[ch]);

                    if (mix > 0.0f)
                        for (std::size_t j = 0; j < qrv::numVoicingSections; ++j)
                            y = qrv::runSection (k.voicing[j], sections[j], ch, y);

                    // The gains act only with the tube on and after the tube's nonlinearity, so
                    // they scale the result linearly. With the tube off only the pre-filter
                    // remains.
                    y = (y * gIn) * gOut;
                }

                up.setSample (ch, static_cast<int> (i), y);
            }

        oversampler.processSamplesDown (block);
    }
};

struct Settings
{
    bool tubeOn;
    float mix, inputDb, outputDb;
};

// 0 for an empty vector.
float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (const float v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

// Walks a's length, so b must be at least as long.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

// The gain of the whole processor for a small sine at hz, settled, in dB.
double processorGainDb (ProcessorRig& rig, double fs, double hz, float amplitude = 1e-3f)
{
    // For a whole-hertz frequency, one second at a whole-number rate holds a whole number of
    // periods.
    const auto length = static_cast<std::size_t> (fs); // one second: a whole number of periods
    const double w = 2.0 * pi * hz / fs;
    Channels audio { sine (w, 2 * length, amplitude), sine (w, 2 * length, amplitude) };
    // Two seconds are run in blocks of 512. Only the second second, samples length to 2 * length,
    // is measured, after the filters have settled. Its amplitude over the input amplitude, in dB,
    // is the gain.
    const auto out = rig.run (audio, 512);
    return toDb (amplitudeAt (out[0], length, 2 * length, w) / amplitude);
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

#if QRV_TEST_READS_FP_CONTROL
// The thread's floating-point control bits, and those of them that flush subnormals to zero.
 #if defined(__SSE__)
// MXCSR without its low six bits, the sticky exception flags that arithmetic sets; FTZ and DAZ.
unsigned int floatingPointControl() { return _mm_getcsr() & ~0x3fu; }
// Masking off the sticky flags keeps the exceptions raised by processing from making the
// before-and-after comparison fail. Here 0x8040 is FTZ (bit 15) together with DAZ (bit 6).
constexpr unsigned int flushToZeroBits = 0x8040u;
 #else
// FPCR holds control bits only (the flags are in FPSR); FZ.
unsigned int floatingPointControl() { return static_cast<unsigned int> (__builtin_aarch64_get_fpcr()); }
constexpr unsigned int flushToZeroBits = 1u << 24;
 #endif
#endif
} // namespace

// Without prepare, processing must pass the input through bit for bit, even with the tube on and
// 10 dB of input gain.
TEST (ProcessorChain, BlockBeforeFirstPreparationIsUntouched)
{
    ProcessorRig rig;
    rig.setAll (true, 4.0f, 10.0f, 0.0f);
    const auto input = stereoVoice (48000.0, 512);
    EXPECT_TRUE (bitEqual (rig.run (input, 512)[0], input[0]));
    EXPECT_TRUE (bitEqual (rig.run (input, 512)[1], input[1]));
}

TEST (ProcessorChain, MatchesThePlainChainThroughSwitchAndParameterChanges)
{
    // Blocks of 480 with the settings changing between them; switching off and on again must
    // resume the tube and the sections from where they stood.
    const Settings sequence[] = {
        { true, 4.0f, 0.0f, 0.0f },  { true, 4.0f, 0.0f, 0.0f },  { false, 4.0f, 0.0f, 0.0f }, { false, 1.0f, 10.0f, 3.0f },
        { true, 4.0f, 0.0f, 0.0f },  { true, 0.0f, 6.0f, 2.0f },  { true, 0.0f, 6.0f, 2.0f },  { true, 2.5f, 10.0f, 0.0f },
        { false, 0.0f, 0.0f, 0.0f }, { true, 2.5f, 10.0f, 0.0f }, { true, 0.1f, 0.0f, 10.0f }, { true, 4.0f, 3.0f, 3.0f },
    };

    // The chain is designed from the host rate, so both common rates are checked.
    for (const double fs : { 44100.0, 48000.0 })
    {
        ProcessorRig rig;
        ReferencePreamp reference;
        rig.prepare (fs, 480);
        reference.prepare (480);

        // Twelve blocks of 480, 5760 samples, at amplitude 0.8.
        auto actual = stereoVoice (fs, 480 * std::size (sequence), 0.8f);
        auto expected = actual;

        for (std::size_t b = 0; b < std::size (sequence); ++b)
        {
            const auto& s = sequence[b];
            rig.setAll (s.tubeOn, s.mix, s.inputDb, s.outputDb);
            rig.processInPlace (actual, b * 480, 480);
            reference.process (expected, b * 480, 480, static_cast<float> (fs), s.tubeOn, s.mix, s.inputDb, s.outputDb);
        }

        // The processor's tube curve is the vectorised one; the sections turn its last-place
        // differences into rounding noise of a few parts in 10^4 (see the chain tests).
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto c = static_cast<std::size_t> (ch);
            // The tolerance is relative to the reference's peak: a peak of 0.8 allows 8e-4.
            EXPECT_LE (largestDifference (actual[c], expected[c]), 1e-3f * peakOf (expected[c])) << fs;
        }
    }
}

// With the tube off, three quite different knob settings must all equal, bit for bit, a reference
// run with every knob at zero, so input, output and mix must have no effect. 9000 samples make
// thirty blocks of 300.
TEST (ProcessorChain, SwitchedOffOnlyThePreFilterRunsExactly)
{
    const auto input = stereoVoice (48000.0, 9000);
    Channels first;

    for (const Settings s : { Settings { false, 0.0f, 0.0f, 0.0f }, Settings { false, 4.0f, 10.0f, 0.0f }, Settings { false, 2.0f, 0.0f, 10.0f } })
    {
        ProcessorRig rig;
        rig.prepare (48000.0, 300);
        rig.setAll (s.tubeOn, s.mix, s.inputDb, s.outputDb);
        const auto out = rig.run (input, 300);

        ReferencePreamp reference;
        reference.prepare (300);
        auto expected = input;
        for (std::size_t start = 0; start < input[0].size(); start += 300)
            reference.process (expected, start, 300, 48000.0f, false, 0.0f, 0.0f, 0.0f);

        EXPECT_TRUE (bitEqual (out[0], expected[0]));
        EXPECT_TRUE (bitEqual (out[1], expected[1]));

        if (first.empty())
            first = out;
        EXPECT_TRUE (bitEqual (out[0], first[0])) << "input, output and mix must not matter";
    }
}

// The pre-filter alone must give +0.1 dB at 80 Hz, within 0.005 dB.
TEST (ProcessorChain, PreFilterLiftsEightyHertzByATenthOfADecibel)
{
    const double fs = 48000.0;

    ProcessorRig off;
    off.prepare (fs, 512);
    off.setAll (false, 4.0f, 0.0f, 0.0f);
    EXPECT_NEAR (processorGainDb (off, fs, 80.0), 0.1, 0.005);

    // Switched on with mix 0 the small-signal tube (1.2 x 0.6 x 1.9, with its one-pole feedback
    // 1 / (1 - 0.1 z^-1) at the oversampled rate) follows.
    ProcessorRig on;
    on.prepare (fs, 512);
    on.setAll (true, 0.0f, 0.0f, 0.0f);
    // 80 Hz measured at the oversampled rate of 192000 Hz gives w of about 0.0026 rad. The
    // constant gain 1.2 x 0.6 x 1.9 = 1.368 is about 2.72 dB, and the feedback's 1 / |1 - 0.1
    // e^-jw|, about 1 / 0.9, adds about 0.92 dB. So the expected total is about 0.1 + 3.64 = 3.74
    // dB.
    const double w = 2.0 * pi * 80.0 / (4.0 * fs);
    const double tubeDb = toDb (1.2 * 0.6 * 1.9000001 / std::abs (1.0 - 0.1 * std::polar (1.0, -w)));
    EXPECT_NEAR (processorGainDb (on, fs, 80.0), 0.1 + tubeDb, 0.005);
}

// The gains sit after the tube and the sections, so equal input and output must cancel to within
// 2e-6 of the peak. A 10 dB input alone must scale the output by 10^(10/20) = sqrt 10, about
// 3.162; the tolerance grows by 3.2 to match.
TEST (ProcessorChain, GainsCancelWhenEqualAndScaleByTheirDifference)
{
    const auto input = stereoVoice (48000.0, 9600);
    auto runWith = [&input] (float inputDb, float outputDb) {
        ProcessorRig rig;
        rig.prepare (48000.0, 512);
        rig.setAll (true, 2.0f, inputDb, outputDb);
        return rig.run (input, 512)[0];
    };

    const auto unity = runWith (0.0f, 0.0f);
    const float peak = peakOf (unity);

    for (const float both : { 3.0f, 7.0f, 10.0f })
        EXPECT_LE (largestDifference (runWith (both, both), unity), 2e-6f * peak) << both;

    auto scaled = unity;
    for (auto& v : scaled)
        v *= std::sqrt (10.0f);
    EXPECT_LE (largestDifference (runWith (10.0f, 0.0f), scaled), 2e-6f * peak * 3.2f);
    EXPECT_GT (peakOf (runWith (10.0f, 0.0f)), 3.1f * peak);
}

// A zero-length block between two full ones must change neither the output nor the state the
// following block starts from.
TEST (ProcessorChain, ZeroSampleBlockChangesNothing)
{
    const auto input = stereoVoice (48000.0, 2048);
    ProcessorRig plain, withEmpty;

    for (auto* rig : { &plain, &withEmpty })
    {
        rig->prepare (48000.0, 1024);
        rig->setAll (true, 3.0f, 0.0f, 0.0f);
    }

    auto a = input, b = input;
    plain.processInPlace (a, 0, 1024);
    withEmpty.processInPlace (b, 0, 1024);
    withEmpty.processInPlace (b, 1024, 0);
    plain.processInPlace (a, 1024, 1024);
    withEmpty.processInPlace (b, 1024, 1024);

    EXPECT_TRUE (bitEqual (a[0], b[0]));
    EXPECT_TRUE (bitEqual (a[1], b[1]));
}

// A mono layout must give, bit for bit, what channel 0 gives in stereo, so channel 0's processing
// must not depend on channel 1.
TEST (ProcessorChain, MonoIsChannelZeroOfStereo)
{
    const auto stereo = stereoVoice (48000.0, 4096);

    ProcessorRig stereoRig, monoRig;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (monoRig.processor->setBusesLayout (mono));

    for (auto* rig : { &stereoRig, &monoRig })
    {
        rig->prepare (48000.0, 256);
        rig->setAll (true, 4.0f, 4.0f, 1.0f);
    }

    const auto fromStereo = stereoRig.run (stereo, 256);
    const auto fromMono = monoRig.run ({ stereo[0] }, 256);
    ASSERT_EQ (fromMono.size(), 1u);
    EXPECT_TRUE (bitEqual (fromMono[0], fromStereo[0]));
}

// Taking the difference between the voiced and flat runs cancels the pre-filter and the tube. What
// remains must match the sum of the peaking biquads' magnitudes, within 0.05 dB.
TEST (ProcessorChain, SectionsActAtTheSameAudioFrequenciesAt44100And48000)
{
    // The voicing alone: mix 4 against mix 0 with the same small signal (the tube, before the
    // sections, then does the same in both runs). Designed with the host rate and run four times
    // oversampled, the cuts land at four times their design frequencies, at either rate.
    for (const double fs : { 44100.0, 48000.0 })
        for (const double hz : { 160.0, 800.0, 3200.0, 5200.0, 15660.0, 18000.0 })
        {
            ProcessorRig flat, voiced;
            for (auto* rig : { &flat, &voiced })
                rig->prepare (fs, 512);
            flat.setAll (true, 0.0f, 0.0f, 0.0f);
            voiced.setAll (true, 4.0f, 0.0f, 0.0f);

            const double w = 2.0 * pi * hz / (4.0 * fs);
            double expectedDb = 0.0;
            for (std::size_t j = 0; j < qrv::numVoicingSections; ++j)
            {
                const auto& v = qrv::voicingSections[j];
                // At mix 4 each section's boost or cut is dbPerMix * 4 dB, and a peaking biquad
                // uses A = 10^(gain / 40).
                const double A = std::pow (10.0, v.dbPerMix * 4.0 / 40.0);
                // w0 comes from the host rate, but the response is taken at the oversampled w. A
                // 1000 Hz design at 48000 Hz therefore acts at 4000 Hz of audio.
                const double w0 = 2.0 * pi * v.designHz / fs;
                const double alpha = std::sin (w0) / (2.0 * v.q);
                const auto z1 = std::polar (1.0, -w), z2 = z1 * z1;
                const auto h = (1.0 + alpha * A - 2.0 * std::cos (w0) * z1 + (1.0 - alpha * A) * z2)
                             / (1.0 + alpha / A - 2.0 * std::cos (w0) * z1 + (1.0 - alpha / A) * z2);
                expectedDb += toDb (std::abs (h));
            }

            EXPECT_NEAR (processorGainDb (voiced, fs, hz) - processorGainDb (flat, fs, hz), expectedDb, 0.05)
                << hz << " Hz at " << fs;
        }
}

// Sixteen rates, with the tube on and off: one second of voice at 0.7 plus a 0.2 DC offset, mix 4
// and +10 dB input. Every sample must be finite and below 40.
TEST (ProcessorChain, BoundedAtEveryHostRateFrom8To384kHz)
{
    // Hot voice with a DC offset, the deepest voicing and full input gain: the low-rate and
    // high-rate ends of the design must both stay stable.
    for (const double fs : { 8000.0, 11025.0, 16000.0, 22000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0,
                             88200.0, 96000.0, 150000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const bool tubeOn : { true, false })
        {
            ProcessorRig rig;
            rig.prepare (fs, 512);
            rig.setAll (tubeOn, 4.0f, 10.0f, 0.0f);

            auto input = stereoVoice (fs, static_cast<std::size_t> (fs), 0.7f);
            for (auto& channel : input)
                for (auto& v : channel)
                    v += 0.2f;

            const auto out = rig.run (input, 512);
            for (const auto& channel : out)
            {
                ASSERT_TRUE (allFinite (channel)) << fs;
                EXPECT_LT (peakOf (channel), 40.0f) << fs << (tubeOn ? " on" : " off");
            }
        }
}

// 23 non-finite samples, 1297 to 1319, fall in block 5 (1280 to 1535) of channel 1 only. The
// blocks before must be finite, block 5 must let the burst through, and from block 6 on both
// channels must be finite and below 20 again, so the non-finite state must be cleared at the
// block's end.
TEST (ProcessorChain, OutputIsFiniteAgainAfterANonFiniteBurst)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    for (const bool tubeOn : { true, false })
        for (const float bad : { nan, inf, -inf })
        {
            ProcessorRig rig;
            rig.prepare (48000.0, 256);
            rig.setAll (tubeOn, 4.0f, 10.0f, 0.0f);

            auto audio = stereoVoice (48000.0, 256 * 20);
            for (std::size_t i = 256 * 5 + 17; i < 256 * 5 + 40; ++i)
                audio[1][i] = bad;

            const auto out = rig.run (audio, 256);

            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                EXPECT_TRUE (allFinite ({ out[ch].begin(), out[ch].begin() + 256 * 5 })) << "before the burst";
                EXPECT_TRUE (allFinite ({ out[ch].begin() + 256 * 6, out[ch].end() })) << "after the burst";
                EXPECT_LT (peakOf ({ out[ch].begin() + 256 * 6, out[ch].end() }), 20.0f);
            }
            EXPECT_FALSE (allFinite ({ out[1].begin() + 256 * 5, out[1].begin() + 256 * 6 })) << "the burst itself passes";
        }
}

// Prepared for 64, each 1000-sample block is fifteen pieces of 64 plus one of 40. The output must
// match, bit for bit, a host sending exactly those pieces.
TEST (ProcessorChain, BlocksLargerThanPreparedRunInPieces)
{
    const auto input = stereoVoice (48000.0, 3 * 1000);

    ProcessorRig oversized, regular;
    oversized.prepare (48000.0, 64);
    regular.prepare (48000.0, 64);
    for (auto* rig : { &oversized, &regular })
        rig->setAll (true, 3.0f, 5.0f, 2.0f);

    // Each 1000-sample block must come out as if the host had sent it as pieces of 64.
    auto a = input, b = input;
    for (std::size_t start = 0; start < 3000; start += 1000)
    {
        oversized.processInPlace (a, start, 1000);
        for (std::size_t piece = 0; piece < 1000; piece += 64)
            regular.processInPlace (b, start + piece, std::min<std::size_t> (64, 1000 - piece));
    }

    EXPECT_TRUE (bitEqual (a[0], b[0]));
    EXPECT_TRUE (bitEqual (a[1], b[1]));
}

// After the input falls silent, the output reaches exact zero and stays there, with the host's
// floating-point environment as a plain host leaves it (subnormals kept), at every rate.
TEST (ProcessorChain, FallsToExactSilenceAfterTheSignalStops)
{
#if QRV_TEST_READS_FP_CONTROL
    // The test means nothing under flush-to-zero or denormals-are-zero: the host here sets neither.
    const unsigned int environment = floatingPointControl();
    ASSERT_EQ (environment & flushToZeroBits, 0u) << "subnormals are flushed to zero on the test thread";
#endif

    // The deepest voicing with full input gain, the tube with flat voicing, and the tube off.
    const Settings settings[] = { { true, 4.0f, 10.0f, 0.0f }, { true, 0.0f, 0.0f, 0.0f }, { false, 0.0f, 0.0f, 0.0f } };
    // One second of signal, then eleven of silence. The output must reach exact zero less than ten
    // seconds after the signal ends.
    constexpr double signalSeconds = 1.0, silenceSeconds = 11.0, limitSeconds = 10.0;

    for (const double fs : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (const auto& s : settings)
        {
            ProcessorRig rig;
            rig.prepare (fs, 512);
            rig.setAll (s.tubeOn, s.mix, s.inputDb, s.outputDb);

            const auto signalLength = static_cast<std::size_t> (signalSeconds * fs);
            auto audio = stereoVoice (fs, signalLength, 0.7f);
            for (auto& channel : audio)
                channel.resize (signalLength + static_cast<std::size_t> (silenceSeconds * fs), 0.0f);

            const auto out = rig.run (audio, 512);

            for (const auto& channel : out)
            {
                // fpclassify tells exact zero from subnormals, so a lingering subnormal still
                // counts as sound.
                const auto lastNonZero = std::find_if (channel.rbegin(), channel.rend(), [] (float v) { return std::fpclassify (v) != FP_ZERO; });
                ASSERT_NE (lastNonZero, channel.rend()) << "the signal itself came out as silence";
                // silentFrom is the index just after the last non-zero sample.
                const auto silentFrom = static_cast<std::size_t> (channel.rend() - lastNonZero);
                EXPECT_LT ((double) (silentFrom - signalLength) / fs, limitSeconds)
                    << fs << " Hz, tube " << s.tubeOn << ", mix " << s.mix;
            }

#if QRV_TEST_READS_FP_CONTROL
            // Compares the whole control word, flags masked, after every run, so any change the
            // processor makes to the environment must be undone before processing returns.
            EXPECT_EQ (floatingPointControl(), environment) << "the processor changed the floating-point environment";
#endif
        }
}
