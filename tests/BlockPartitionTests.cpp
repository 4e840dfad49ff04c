// The processor's output and memory must not depend on how the host cuts the stream into blocks.
// Speech is the material that shows it: its near-silent gaps between words are where filter memory
// gets small enough to be cleared, and a clearing that moves with the block boundaries changes
// everything after the gap.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace qrvtest;

namespace
{
struct Knobs
{
    bool tubeOn;
    float mix, inputDb;
};

/** How a host hands the stream over: the block size it announces and the sizes it then sends. */
struct Partition
{
    const char* name;
    int announced;
    std::function<std::size_t (std::size_t blockIndex)> nextSize;
};

std::function<std::size_t (std::size_t)> constant (std::size_t size)
{
    return [size] (std::size_t) { return size; };
}

// Sizes that change from block to block: mostly small, sometimes up to the announced size.
std::function<std::size_t (std::size_t)> randomSizes (std::uint32_t seed, std::size_t largest)
{
    auto generator = std::make_shared<std::mt19937> (seed);
    return [generator, largest] (std::size_t) {
        std::uniform_int_distribution<std::size_t> any (1, largest), small (1, 64);
        return (*generator)() % 3 == 0 ? small (*generator) : any (*generator);
    };
}

/** Everything the processor remembers between blocks: the chain's memory read directly, and the
    oversampler's read through what it does to a probe that follows (the same for both runs). */
struct Run
{
    Channels output;
    std::vector<float> chainMemory;
    Channels probeOutput;
};

std::vector<float> chainMemoryOf (PreampAudioProcessor& processor)
{
    const auto state = processor.chainState();
    std::vector<float> values;
    const auto add = [&values] (const float (&slots)[2]) {
        values.push_back (slots[0]);
        values.push_back (slots[1]);
    };
    const auto addSection = [&add] (const qrv::BiquadState& s) {
        add (s.x1);
        add (s.x2);
        add (s.y1);
        add (s.y2);
    };

    addSection (state.preFilter);
    for (const auto* section : state.voicing)
        addSection (*section);
    add (state.tubeFeedback);
    return values;
}

Run run (const Channels& input, double fs, const Knobs& knobs, const Partition& partition)
{
    ProcessorRig rig;
    EXPECT_TRUE (rig.setChannels (static_cast<int> (input.size())));
    rig.prepare (fs, partition.announced);
    rig.setAll (knobs.tubeOn, knobs.mix, knobs.inputDb, 0.0f);

    Run result { input, {}, {} };
    const auto length = input[0].size();
    for (std::size_t start = 0, b = 0; start < length; ++b)
    {
        const auto n = std::min (partition.nextSize (b), length - start);
        rig.processInPlace (result.output, start, n);
        start += n;
    }

    result.chainMemory = chainMemoryOf (*rig.processor);

    // The probe: the last quiet half second again, which also exercises a clearing point.
    const auto probeLength = std::min (length, static_cast<std::size_t> (fs / 2));
    for (const auto& channel : input)
        result.probeOutput.emplace_back (channel.end() - static_cast<std::ptrdiff_t> (probeLength), channel.end());
    for (std::size_t start = 0; start < probeLength; start += 256)
        rig.processInPlace (result.probeOutput, start, std::min<std::size_t> (256, probeLength - start));

    return result;
}

// The first sample at which two runs differ, or npos.
std::size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (! bitEqual (a[i], b[i]))
            return i;
    return std::string::npos;
}

void expectSameRun (const Run& actual, const Run& expected)
{
    for (std::size_t ch = 0; ch < expected.output.size(); ++ch)
    {
        const auto at = firstDifference (actual.output[ch], expected.output[ch]);
        EXPECT_EQ (at, std::string::npos) << "channel " << ch << " differs from sample " << at << ": "
                                          << actual.output[ch][at] << " instead of " << expected.output[ch][at];
        EXPECT_EQ (firstDifference (actual.probeOutput[ch], expected.probeOutput[ch]), std::string::npos)
            << "the oversampler's memory differs afterwards (channel " << ch << ")";
    }

    EXPECT_EQ (firstDifference (actual.chainMemory, expected.chainMemory), std::string::npos) << "the chain's memory differs afterwards";
}

// 512-sample blocks are the reference; every other partition must match it bit for bit.
std::vector<Partition> partitionsFor (std::uint32_t seed)
{
    return {
        { "random sizes up to 4096", 4096, randomSizes (seed, 4096) },
        { "random sizes up to 700, more than announced", 300, randomSizes (seed + 1, 700) },
        { "one sample at a time", 1, constant (1) },
        { "1000 when 256 announced", 256, constant (1000) },
    };
}
} // namespace

TEST (BlockPartition, SpeechComesOutTheSameForEveryPartition)
{
    const Knobs knobSets[] = { { false, 0.0f, 0.0f }, { true, 0.0f, 6.0f }, { true, 2.0f, 6.0f }, { true, 4.0f, 10.0f } };

    for (const double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto speech = spokenPhrases (fs, static_cast<std::size_t> (1.6 * fs), static_cast<std::uint32_t> (fs));

        for (const std::size_t numChannels : { 1u, 2u })
        {
            const Channels input (speech.begin(), speech.begin() + static_cast<std::ptrdiff_t> (numChannels));

            for (const auto& knobs : knobSets)
            {
                const auto reference = run (input, fs, knobs, { "512", 512, constant (512) });
                const auto seed = static_cast<std::uint32_t> (fs) + static_cast<std::uint32_t> (numChannels * 10 + knobs.mix);

                for (const auto& partition : partitionsFor (seed))
                {
                    SCOPED_TRACE (testing::Message() << fs << " Hz, " << numChannels << " channel(s), tube " << knobs.tubeOn
                                                     << ", EQ " << knobs.mix << ", " << partition.name);
                    expectSameRun (run (input, fs, knobs, partition), reference);
                }
            }
        }
    }
}

TEST (BlockPartition, EveryConstantBlockSizeGivesTheSameSpeech)
{
    const double fs = 48000.0;
    const Knobs knobs { true, 2.0f, 6.0f };
    const auto input = spokenPhrases (fs, static_cast<std::size_t> (2.5 * fs), 7);
    const auto reference = run (input, fs, knobs, { "512", 512, constant (512) });

    for (const std::size_t size : { 1u, 2u, 31u, 64u, 128u, 256u, 441u, 480u, 1000u, 1024u, 2048u, 4096u, 8192u, 65536u })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << size);
        expectSameRun (run (input, fs, knobs, { "constant", static_cast<int> (size), constant (size) }), reference);
    }
}

TEST (BlockPartition, SeveralRandomPartitionsOfOneTake)
{
    const double fs = 48000.0;
    const Knobs knobs { true, 4.0f, 10.0f };
    const auto input = spokenPhrases (fs, static_cast<std::size_t> (2.5 * fs), 3);
    const auto reference = run (input, fs, knobs, { "512", 512, constant (512) });

    for (const std::uint32_t seed : { 1u, 2u, 3u, 4u, 5u })
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        expectSameRun (run (input, fs, knobs, { "random", 2048, randomSizes (seed, 2048) }), reference);
    }
}

// A live graph starts the plug-in long before the voice arrives; an offline render starts it at
// the file's first sample. Silence in front of a take must not change what the take becomes, and
// comes out as exact zeros (positive zero, whatever the sign of the zeros that went in).
TEST (BlockPartition, SilenceBeforeATakeChangesNothing)
{
    const double fs = 48000.0;
    const Knobs knobs { true, 2.0f, 6.0f };
    const auto take = spokenPhrases (fs, static_cast<std::size_t> (1.5 * fs), 5);
    const auto alone = run (take, fs, knobs, { "512", 512, constant (512) });

    for (const std::size_t lead : { 1u, 300u, 511u, 512u, 513u, 4000u })
    {
        for (const std::size_t blockSize : { 256u, 512u, 1000u })
        {
            SCOPED_TRACE (testing::Message() << lead << " samples of silence first, blocks of " << blockSize);
            Channels input;
            for (const auto& channel : take)
            {
                std::vector<float> withLead (lead, 0.0f);
                for (std::size_t i = 0; i < lead; i += 2)
                    withLead[i] = -0.0f;
                withLead.insert (withLead.end(), channel.begin(), channel.end());
                input.push_back (std::move (withLead));
            }

            const auto result = run (input, fs, knobs, { "constant", static_cast<int> (blockSize), constant (blockSize) });
            for (std::size_t ch = 0; ch < take.size(); ++ch)
            {
                const std::vector<float> leadOut (result.output[ch].begin(), result.output[ch].begin() + static_cast<std::ptrdiff_t> (lead));
                EXPECT_EQ (firstDifference (leadOut, std::vector<float> (lead, 0.0f)), std::string::npos) << "the silence did not stay +0";

                const std::vector<float> takeOut (result.output[ch].begin() + static_cast<std::ptrdiff_t> (lead), result.output[ch].end());
                const auto at = firstDifference (takeOut, alone.output[ch]);
                EXPECT_EQ (at, std::string::npos) << "channel " << ch << " of the take differs from sample " << at;
            }
            EXPECT_EQ (firstDifference (result.chainMemory, alone.chainMemory), std::string::npos);
        }
    }
}

// Once a take has died away to exact silence, the processor is where it started: the next take
// comes out as it would from a fresh processor, whatever came before.
TEST (BlockPartition, ATakeAfterFullSilenceComesOutAsFromAFreshProcessor)
{
    const double fs = 48000.0;
    const Knobs knobs { true, 4.0f, 10.0f };
    const auto first = spokenPhrases (fs, static_cast<std::size_t> (1.0 * fs), 8);
    const auto second = spokenPhrases (fs, static_cast<std::size_t> (1.0 * fs), 9);
    const auto silence = static_cast<std::size_t> (8.0 * fs);

    Channels input = first;
    for (std::size_t ch = 0; ch < input.size(); ++ch)
    {
        input[ch].resize (first[ch].size() + silence, 0.0f);
        input[ch].insert (input[ch].end(), second[ch].begin(), second[ch].end());
    }

    const auto alone = run (second, fs, knobs, { "512", 512, constant (512) });
    const auto both = run (input, fs, knobs, { "480", 480, constant (480) });

    for (std::size_t ch = 0; ch < input.size(); ++ch)
    {
        const auto secondStart = both.output[ch].begin() + static_cast<std::ptrdiff_t> (first[ch].size() + silence);
        const auto at = firstDifference (std::vector<float> (secondStart, both.output[ch].end()), alone.output[ch]);
        EXPECT_EQ (at, std::string::npos) << "channel " << ch << " of the second take differs from sample " << at;
    }
}
