#pragma once

#include <juce_core/juce_core.h>

#include <string>

// --preset NAME|FILE: a .vstpreset file by its path, or a factory preset by its name (any case;
// spaces, hyphens and underscores alike). The factory presets are the files in resources/presets,
// compiled in.
bool findPreset (const std::string& nameOrFile, juce::MemoryBlock& data, std::string& error);

// "Gentle Warmth", "Broadcast Presence", ...
std::string factoryPresetChoices();
