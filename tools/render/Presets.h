#pragma once

#include <juce_core/juce_core.h>

#include <string>

// --preset NAME|FILE: a .vstpreset file by its path, or a preset by its name (any case; spaces,
// hyphens and underscores alike): a factory preset (the files in resources/presets, compiled in),
// else one the user saved into the per-user VST3 preset folder, where hosts save them.
bool findPreset (const std::string& nameOrFile, juce::MemoryBlock& data, std::string& error);

// "Gentle Warmth", "Broadcast Presence", ...
std::string factoryPresetChoices();
