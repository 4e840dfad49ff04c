// The whole processor, bit for bit, against the same block frame built on the plainly written
// oversampler: whatever the framework's stages do in SIMD lanes, the plug-in's output must be that
// of the sample-by-sample allpass cascades.
#include "PlainOversampler.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qrvtest;

namespace
{
bool allFiniteAt (const juce::dsp::AudioBlock<float>& block, std::size_t i)
{
    for (std::size_t ch = 0; ch < block.getNumChannels(); ++ch)
        if (! std::isfinite (block.getSample (static_cast<int> (ch), static_cast<int> (i))))
            return false;
    return true;
}

// PreampAudioProcessor::processBlock with the plain oversampler: blocks cut to the prepared size and
// at the snap grid, the product's own block chain in between, the decayed memory cleared on the
// grid, and a clean start after a non-finite value.
struct PlainFramePreamp
{
    PlainOversampler oversampler { 2 };
    qrv::BiquadState preFilter;
    qrv::BiquadState sections[qrv::numVoicingSections];
    float tubeFeedback[2] {};
    std::size_t preparedSize = 0;
    qrv::SnapGrid grid;

    PlainFramePreamp() { oversampler.setSnapsToZeroAtBlockEnd (false); }

    void prepare (std::size_t blockSize)
    {
        preparedSize = blockSize;
        oversampler.initProcessing (blockSize);
        grid.reset (false);
    }

    void release()
    {
        oversampler.reset();
        grid.reset (false);
    }

    void process (Channels& audio, std::size_t start, std::size_t numSamples, float fs, bool tubeOn, float mix, float inputDb)
    {
        std::vector<float*> pointers;
        for (auto& channel : audio)
            pointers.push_back (channel.data() + start);
        juce::dsp::AudioBlock<float> host (pointers.data(), pointers.size(), numSamples);

        const auto k = qrv::designChain (fs, mix);
        qrv::ChainSettings settings;
        settings.tubeOn = tubeOn;
        settings.voicingOn = mix > 0.0f;
        if (tubeOn)
            settings.inputGain = juce::Decibels::decibelsToGain (inputDb);

        qrv::ChainState state { preFilter,
                                { &sections[0], &sections[1], &sections[2], &sections[3], &sections[4], &sections[5], &sections[6] },
                                tubeFeedback };

        for (std::size_t s = 0; s < numSamples;)
        {
            const auto n = grid.pieceLength (std::min (preparedSize, numSamples - s));
            auto piece = host.getSubBlock (s, n);
            s += n;
            auto up = oversampler.processSamplesUp (piece);
            qrv::processOversampledBlock<qrv::FastTubeMath> (up.getChannelPointer (0), up.getChannelPointer (1), up.getNumSamples(), k, settings, state);
            const bool upFinite = allFiniteAt (up, up.getNumSamples() - 1);
            oversampler.processSamplesDown (piece);

            if (grid.advance (n))
            {
                qrv::flushSubnormals (state);
                oversampler.snapToZero();
            }

            if (qrv::clearNonFinite (state) || ! upFinite || ! allFiniteAt (piece, piece.getNumSamples() - 1))
                oversampler.reset();
        }
    }
};

struct FrameCase
{
    const char* name;
    std::size_t numChannels, preparedSize;
    std::vector<std::size_t> blockSizes; // cycled over the signal; larger than prepared is a host over-delivering
    bool tubeOn;
    float mix, inputDb;
};

bool sameSamples (const std::vector<float>& a, const std::vector<float>& b, std::size_t& where)
{
    for (where = 0; where < a.size(); ++where)
        if (! bitEqual (a[where], b[where]) && ! (std::isnan (a[where]) && std::isnan (b[where])))
            return false;
    return true;
}
} // namespace

TEST (ProcessorOversampling, MatchesThePlainOversamplerBitForBit)
{
    const FrameCase cases[] = {
        { "stereo, tube on, EQ 4, input 10", 2, 512, { 512 }, true, 4.0f, 10.0f },
        { "stereo, odd blocks", 2, 480, { 1, 13, 480, 479, 3 }, true, 2.5f, 3.0f },
        { "stereo, blocks past the prepared size", 2, 100, { 250, 100, 301 }, true, 4.0f, 0.0f },
        { "stereo, tube off", 2, 256, { 256, 77 }, false, 0.0f, 0.0f },
        { "mono, tube on", 1, 256, { 256, 5, 600 }, true, 4.0f, 10.0f },
        { "mono, tube off, odd blocks", 1, 64, { 63, 1, 64 }, false, 0.0f, 0.0f },
    };

    const double fs = 48000.0;
    const std::size_t length = 12000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ProcessorRig rig;
        ASSERT_TRUE (rig.setChannels (static_cast<int> (c.numChannels)));
        rig.prepare (fs, static_cast<int> (c.preparedSize));
        rig.setAll (c.tubeOn, c.mix, c.inputDb, 0.0f);

        PlainFramePreamp plain;
        plain.prepare (c.preparedSize);

        auto actual = stereoVoice (fs, length, 0.9f);
        actual.resize (c.numChannels);

        // A burst of NaN and infinity a third of the way in: both must clear it the same way.
        for (std::size_t i = length / 3; i < length / 3 + 40; ++i)
            actual[0][i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        auto expected = actual;

        std::size_t start = 0;
        for (std::size_t b = 0; start < length; ++b)
        {
            const auto n = std::min (c.blockSizes[b % c.blockSizes.size()], length - start);

            // Two thirds of the way in, the host releases and resumes.
            if (start < 2 * length / 3 && start + n >= 2 * length / 3)
            {
                rig.processor->releaseResources();
                plain.release();
            }

            rig.processInPlace (actual, start, n);
            plain.process (expected, start, n, static_cast<float> (fs), c.tubeOn, c.mix, c.inputDb);
            start += n;
        }

        for (std::size_t ch = 0; ch < c.numChannels; ++ch)
        {
            std::size_t where = 0;
            EXPECT_TRUE (sameSamples (actual[ch], expected[ch], where))
                << "channel " << ch << " differs from sample " << where << ": " << actual[ch][where] << " instead of " << expected[ch][where];
        }

        // The signal came through (not silence, not all NaN) after the burst and after the reset.
        EXPECT_TRUE (std::isfinite (actual[0].back()));
        EXPECT_GT (std::abs (actual[0][length - 100]) + std::abs (actual[0][length - 101]), 0.0f);
    }
}
