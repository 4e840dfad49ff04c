/*
 * Drives a plug-in through the framework's hosted parameter and processing calls. Parameters are
 * matched against three forms of the product ID; valuesOf and setValues convert, index by index,
 * between each parameter's normalised 0 to 1 value and the plain range listed in ranges. render
 * sets a stereo layout, prepares the plug-in, feeds a seeded signal block by block, collects the
 * output and releases resources, and checksum folds that output into a 64-bit hash.
 */
#include "HostedPlugin.h"

#include <ParameterIDs.h>

#include <cstring>

namespace HostedPlugin
{
namespace
{
// One row per entry of Values, in the same order: valuesOf and setValues index both with the same
// i.
struct Range
{
    const char* id;
    float start, end;
};

// E is a switch: 0 or 1 in plain units as in the stored state.
constexpr Range ranges[] { { ParameterIDs::preampEnabled, 0.0f, 1.0f },
                           { ParameterTable::mix.id, ParameterTable::mix.start, ParameterTable::mix.end },
                           { ParameterTable::input.id, ParameterTable::input.start, ParameterTable::input.end },
                           { ParameterTable::output.id, ParameterTable::output.start, ParameterTable::output.end },
                           { ParameterTable::scale.id, ParameterTable::scale.start, ParameterTable::scale.end } };

// The VST3 parameter ID the framework derives from a parameter's ID (Java's string hash, top bit clear).
juce::String vst3ParameterID (const char* id)
{
    // Example: for "ab" the loop gives 97, then 97 * 31 + 98 = 3105. Long IDs wrap modulo 2^32,
    // and the mask keeps the low 31 bits.
    juce::uint32 hash = 0;
    for (const auto* c = id; *c != 0; ++c)
        hash = hash * 31u + static_cast<juce::uint8> (*c);
    return juce::String (hash & 0x7fffffffu);
}
} // namespace

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const char* id)
{
    // A parameter matches if its ID is the VST3 hash as decimal text, the product ID itself, or
    // ends in ":" plus the ID, such as "sym:mix". The first match wins, and parameters that aren't
    // hosted parameters are skipped.
    const auto vst3ID = vst3ParameterID (id);
    const auto lv2Suffix = juce::String (":") + id;

    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto hostID = hosted->getParameterID();
            if (hostID == vst3ID || hostID == id || hostID.endsWith (lv2Suffix))
                return parameter;
        }

    return nullptr;
}

Values valuesOf (juce::AudioPluginInstance& plugin)
{
    Values values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& range = ranges[i];
        auto* parameter = findParameter (plugin, range.id);
        // With a range of 0 to 4, a normalised 0.5 gives 0 + 0.5 * 4 = 2. A parameter that isn't
        // found reads as -1.
        values[i] = parameter == nullptr ? -1.0f : range.start + parameter->getValue() * (range.end - range.start);
    }
    return values;
}

void setValues (juce::AudioPluginInstance& plugin, const Values& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& range = ranges[i];
        if (auto* parameter = findParameter (plugin, range.id))
            parameter->setValueNotifyingHost ((values[i] - range.start) / (range.end - range.start));
    }
}

void exchangeWithPlugin (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, double sampleRate, int preparedBlockSize, int blockSize, int numBlocks)
{
    // The layout is set before prepareToPlay, so the plug-in prepares for stereo. blockSize may
    // exceed preparedBlockSize.
    plugin.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    plugin.prepareToPlay (sampleRate, preparedBlockSize);

    juce::AudioBuffer<float> all (2, blockSize * numBlocks), block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (15);

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            // A voice-like tone with a rumble under it, loud enough to drive the tube.
            const auto t = static_cast<double> (b * blockSize + n) / sampleRate;
            // t counts from the first block's first sample, so the tone runs on unbroken across
            // block boundaries.
            const auto voice = 0.45 * std::sin (juce::MathConstants<double>::twoPi * 196.0 * t)
                             + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 784.0 * t)
                             + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 3150.0 * t)
                             + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 41.0 * t);
            // Left gets the tone plus noise between -0.01 and 0.01. Right gets the tone inverted
            // at 0.8 of its level, with no noise.
            block.setSample (0, n, static_cast<float> (voice) + 0.02f * (random.nextFloat() - 0.5f));
            block.setSample (1, n, static_cast<float> (-0.8 * voice));
        }

        // The plug-in overwrites block in place, so its output is copied out before the next
        // block's input is written.
        plugin.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            all.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
    }

    plugin.releaseResources();
    return all;
}

juce::AudioBuffer<float> renderTestSignal (juce::AudioPluginInstance& plugin)
{
    return render (plugin, 48000.0, 512, 512, 24);
}

juce::uint64 checksum (const juce::AudioBuffer<float>& audio)
{
    juce::uint64 hash = 0xcbf29ce484222325ull;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int n = 0; n < audio.getNumSamples(); ++n)
        {
            juce::uint32 bits;
            const auto sample = audio.getSample (channel, n);
            // memcpy reads the float's bits without breaking aliasing rules, so 0.0 and -0.0 hash
            // differently.
            std::memcpy (&bits, &sample, sizeof (bits));
            for (int byte = 0; byte < 4; ++byte)
            {
                // Bytes go in least significant first, whatever the machine's byte order.
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
    return hash;
}
} // namespace HostedPlugin
