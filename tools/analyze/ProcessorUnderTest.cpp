/*
 * Builds one processor with the panel settings, prepares it for two channels at the given rate and
 * block size, then feeds it audio. The parameters are set before prepareToPlay. process wraps the
 * callers' vectors in buffers that point at their memory, so the output replaces the input in
 * place, block by block.
 */
#include "ProcessorUnderTest.h"

#include <algorithm>

namespace qrv::analysis
{

ProcessorUnderTest::ProcessorUnderTest (const PanelSettings& settings, double sampleRate, int blockSizeToUse)
    : blockSize (blockSizeToUse)
{
    set (ParameterIDs::preampEnabled, settings.tubeOn ? 1.0f : 0.0f);
    set (ParameterIDs::mix, settings.eq);
    set (ParameterIDs::input, settings.inputDb);
    set (ParameterIDs::output, settings.outputDb);

    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

void ProcessorUnderTest::set (const char* id, float plainValue)
{
    auto* parameter = processor->apvts.getParameter (id);
    jassert (parameter != nullptr);
    // The plain value, such as 4 for the EQ knob or 10 dB, is mapped into the parameter's 0 to 1
    // range before it is set.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void ProcessorUnderTest::process (std::vector<float>& left, std::vector<float>& right)
{
    jassert (left.size() == right.size());
    juce::MidiBuffer midi;
    const auto total = left.size();
    const auto step = static_cast<std::size_t> (blockSize);

    for (std::size_t start = 0; start < total; start += step)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        // Only the last block can be shorter. For example, 1200 samples in blocks of 512 give
        // blocks of 512, 512 and 176.
        juce::AudioBuffer<float> buffer (channels, 2, static_cast<int> (std::min (step, total - start)));
        processor->processBlock (buffer, midi);
    }
}

} // namespace qrv::analysis
