#pragma once

#include "Knobs.h"
#include "RenderJob.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The bundle's plug-in, loaded through the framework's host layer, as a render job's processor.
// Instances are made and destroyed on the message thread; process() runs on a worker.
class HostedProcessor final : public BlockProcessor
{
public:
    HostedProcessor (std::unique_ptr<juce::AudioPluginInstance> instance, const KnobSettings& settings);
    ~HostedProcessor() override;

    bool prepare (double sampleRate, int channels, int maxBlockSize, std::string& error) override;
    void process (float* const* channels, int numChannels, int numSamples) override;

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    KnobSettings settings;
    juce::MidiBuffer noMidi;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedProcessor)
};

// Sets the four knobs of a hosted instance, found by the names the plug-in gives hosts.
bool applyKnobs (juce::AudioPluginInstance& plugin, const KnobSettings& settings, juce::String& error);
// Reads them back.
KnobSettings readKnobs (juce::AudioPluginInstance& plugin);

// The bundle to load: --plugin, else the installed one, else the one the build made.
juce::String chooseBundle (const std::string& pluginOption);
