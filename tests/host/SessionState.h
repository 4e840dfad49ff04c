#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// What a session converter does with the state that the framework's host layers save: the LV2
// layer's is a lilv state (Turtle text) holding the plug-in's state text under its state key; the
// VST3 layer's is an XML element holding the component's state. These read the plug-in's own bytes
// out of each and put other bytes in their place.
namespace SessionState
{
// The processor state that the LV2 plug-in stored (decoded from its text), or an empty block.
juce::MemoryBlock lv2ProcessorState (const juce::MemoryBlock& hostState);

// `hostState` with the plug-in's state text replaced by the text of `processorState`.
juce::MemoryBlock lv2WithProcessorState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& processorState);

// The value the LV2 plug-in stored beside its state text for the parameter with this ID (a float in
// the parameter's units), or nothing.
std::optional<float> lv2StoredValue (const juce::MemoryBlock& hostState, const juce::String& parameterID);

// The VST3 component's stored state, or an empty block.
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& hostState);

// A host state holding only the given component state.
juce::MemoryBlock vst3WithComponentState (const juce::MemoryBlock& componentState);
} // namespace SessionState
