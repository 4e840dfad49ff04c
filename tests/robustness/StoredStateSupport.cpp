/*
 * Builds and converts the state blobs that the stored-state tests load. It reads files, sets and
 * reads parameters by plain value, and loads each built module once per run through function-local
 * statics. processorBlobFor saves the product's own state for one SeedSettings entry.
 * withPrivateTrailer and lv2StateText wrap such a blob the way the VST3 and LV2 layers store it.
 */
#include "StoredStateSupport.h"
#include "StateChecks.h"

#include <fstream>
#include <iterator>

namespace qrv::test
{
// A missing or unreadable file gives an empty vector, since the failed stream yields an empty
// iterator range.
std::vector<uint8_t> readBytes (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void setPlain (PreampAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    // The plain value goes through the parameter's own range to get the 0..1 value that
    // setValueNotifyingHost takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float plain (PreampAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

const Vst3Module& builtModule()
{
    // Constructed on the first call and kept until exit, so each test in the run shares one loaded
    // module.
    static const Vst3Module module (builtBundlePath());
    return module;
}

const Lv2Module& builtLv2Module()
{
    static const Lv2Module module (builtLv2BundlePath());
    return module;
}

std::vector<char> asChars (const std::vector<uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

std::vector<char> lv2StateText (const std::vector<uint8_t>& processorBytes)
{
    const auto text = juce::MemoryBlock (processorBytes.data(), processorBytes.size()).toBase64Encoding();
    // The +1 keeps the terminating zero that an atom:String carries.
    return { text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8() + 1 };
}

std::vector<uint8_t> toBytes (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

std::vector<uint8_t> toBytes (const juce::MemoryOutputStream& stream)
{
    const auto* bytes = static_cast<const uint8_t*> (stream.getData());
    return { bytes, bytes + stream.getDataSize() };
}

std::vector<uint8_t> withPrivateTrailer (std::vector<uint8_t> processorBytes, bool bypassed)
{
    juce::MemoryOutputStream trailer;
    // Layout: eight zero bytes, the serialised private tree, its size, then the magic text.
    trailer.writeInt64 (0);
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", bypassed, nullptr);
    privateData.writeToStream (trailer);
    // The size excludes the leading eight zero bytes: with a 40-byte tree the stream holds 48
    // bytes here and 40 is written.
    trailer.writeInt64 (static_cast<juce::int64> (trailer.getDataSize() - sizeof (juce::int64)));
    trailer << "JUCEPrivateData";

    const auto tail = toBytes (trailer);
    processorBytes.insert (processorBytes.end(), tail.begin(), tail.end());
    return processorBytes;
}

std::vector<uint8_t> processorBlobFor (const SeedSettings& settings)
{
    PreampAudioProcessor processor;
    // The enabled flag is set directly as normalised 0 or 1 rather than through setPlain.
    processor.preampEnabledParameter->setValueNotifyingHost (settings.enabled ? 1.0f : 0.0f);
    setPlain (processor, ParameterIDs::mix, settings.mix);
    setPlain (processor, ParameterIDs::input, settings.input);
    setPlain (processor, ParameterIDs::output, settings.output);
    setPlain (processor, ParameterIDs::scale, settings.scale);
    processor.apvts.copyState(); // copies pending parameter values into the tree first

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return toBytes (block);
}
} // namespace qrv::test
