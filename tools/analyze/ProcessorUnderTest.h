#pragma once

#include "PluginProcessor.h"

#include <memory>
#include <vector>

namespace qrv::analysis
{

/** The panel's four sound controls, in their own units. */
struct PanelSettings
{
    bool tubeOn = true;
    float eq = 0.0f;       // the EQ knob (parameter "mix"), 0 to 4
    float inputDb = 0.0f;  // 0 to 10 dB
    float outputDb = 0.0f; // 0 to 10 dB attenuation
};

/** A fresh processor, set and prepared as a host would, fed two channels of audio in host blocks. */
class ProcessorUnderTest final
{
public:
    ProcessorUnderTest (const PanelSettings& settings, double sampleRate, int blockSize = 512);

    /** Processes the two channels in place, in blocks of the prepared size; they have one length. */
    void process (std::vector<float>& left, std::vector<float>& right);

private:
    void set (const char* id, float plainValue);

    std::unique_ptr<PreampAudioProcessor> processor = std::make_unique<PreampAudioProcessor>();
    int blockSize;

    JUCE_DECLARE_NON_COPYABLE (ProcessorUnderTest)
};

} // namespace qrv::analysis
