#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads a VST3 or LV2 bundle through the framework's host layers, as a DAW does.
namespace PluginHost
{
enum class Format
{
    vst3,
    lv2
};

// The bundle the build produced, unless QRV_VST3_BUNDLE (or QRV_LV2_BUNDLE) is set in the environment.
juce::String builtBundlePath (Format format = Format::vst3);

// Every plug-in description the bundle offers.
juce::OwnedArray<juce::PluginDescription> scan (const juce::String& bundlePath, Format format = Format::vst3);

// A new instance of the bundle's (first) plug-in, or null with the reason in error.
std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath,
                                                 double sampleRate,
                                                 int blockSize,
                                                 juce::String& error,
                                                 Format format = Format::vst3);

// The hosted parameter with the given VST3 parameter ID, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, juce::uint32 vst3Id);

// Sets a hosted parameter from its normalised value, as host automation does.
void setNormalised (juce::AudioPluginInstance& instance, juce::uint32 vst3Id, float value);

// The hosted parameter with the given name (the name the plug-in gives hosts), or null.
juce::AudioProcessorParameter* findParameterByName (juce::AudioPluginInstance& instance, const juce::String& name);

// The instance's state as a VST3 preset file (.vstpreset), or an empty block if the plug-in
// could not give it. Parameter changes not yet delivered by a process call are not in it.
juce::MemoryBlock savePresetFile (juce::AudioPluginInstance& instance);

// Loads a VST3 preset file into the instance; false if it is not a preset for this plug-in.
// Afterwards the hosted parameters read the values the preset set.
bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset);
} // namespace PluginHost
