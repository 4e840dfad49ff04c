#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The VST3 preset file (.vstpreset) as hosts save it for this plug-in: a 48-byte header ("VST3",
// version 1, the component's class ID in hex, the offset of the chunk list), the component's state
// (the processor's bytes and the framework's trailer with the bypass), and the chunk list naming
// that state "Comp" and the controller's, empty, "Cont". The standalone app reads and writes the
// same files as the plug-in's hosts, so a preset moves freely between them.
namespace Vst3PresetFile
{
// The component's class ID as preset files name it.
inline constexpr const char* componentClassID = "ABCDEF019182FAEB5456524E56505245";

// The processor's state that a preset file holds, or nothing with the reason in `error` (not a
// preset file, a preset of another plug-in, or damaged).
std::optional<juce::MemoryBlock> readProcessorState (const juce::MemoryBlock& file, juce::String& error);

// A preset file holding the processor's state, byte for byte what a VST3 host saves for it.
juce::MemoryBlock write (const juce::MemoryBlock& processorState);
} // namespace Vst3PresetFile
