#pragma once

#include <array>

// The factory presets, by what they do to a voice. scripts/make-presets.sh writes each as a VST3
// preset file into resources/presets/ from the plug-in itself; those files are what hosts and
// qrv-render --preset load.
struct FactoryPreset
{
    const char* name;    // also the file name, without ".vstpreset"
    const char* effect;  // what it does, for --help and the README
    bool tube;
    float eq;
    float inputDb;
    float outputDb;
};

inline constexpr std::array<FactoryPreset, 4> factoryPresets { {
    { "Gentle Warmth", "tube colour with a light trim of rumble, level kept", true, 0.5f, 2.0f, 2.0f },
    { "Broadcast Presence", "low end and 800 Hz boxiness pulled back, driven 6 dB hotter", true, 1.5f, 6.0f, 0.0f },
    { "De-boomed Close Mic", "deep cut of proximity boom and mud for a mouth-close mic", true, 3.0f, 3.0f, 0.0f },
    { "Clean Reference", "tube off: only the fixed +0.1 dB pre-filter, to compare against", false, 0.0f, 0.0f, 0.0f },
} };
