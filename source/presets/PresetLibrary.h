#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace juce
{
class AudioProcessor;
}

// Where the presets are, for every front end: the factory presets compiled in, and the user's own in
// the per-user folder where VST3 hosts save this plug-in's presets.
namespace PresetLibrary
{
juce::File userFolder();

// The user's presets in userFolder(), by name.
juce::Array<juce::File> userPresets();

// The factory preset file compiled in, or an empty block.
juce::MemoryBlock factoryPresetFile (const FactoryPreset& preset);

// Loads a preset file into the processor; on refusal nothing changes and `error` says why.
bool load (juce::AudioProcessor& processor, const juce::MemoryBlock& file, juce::String& error);

// The processor's current settings as a preset file.
juce::MemoryBlock save (juce::AudioProcessor& processor);
} // namespace PresetLibrary
