#pragma once

#include <ParameterIDs.h>

#include <string>

// The panel's knobs as the command line names them, on the plug-in's own grid.
struct Knob
{
    const char* option;   // "--eq"
    const char* panelName; // "EQ"
    const char* unit;     // " dB" or ""
    const ParameterTable::Stepped& range;
};

inline constexpr Knob eqKnob { "--eq", "EQ", "", ParameterTable::mix };
inline constexpr Knob inputKnob { "--input", "INPUT", " dB", ParameterTable::input };
inline constexpr Knob outputKnob { "--output", "OUTPUT", " dB", ParameterTable::output };

// The nearest legal value, as the plug-in's own range snaps it (start + step x round((v - start) / step)).
float snapToGrid (const ParameterTable::Stepped& range, float value);
float toNormalised (const ParameterTable::Stepped& range, float value);
float fromNormalised (const ParameterTable::Stepped& range, float normalised);

// "2.3" or "7": a value at the resolution of the knob's step.
std::string formatValue (const ParameterTable::Stepped& range, float value);

// What the four knobs are set to; a fresh instance starts at the plug-in's defaults.
struct KnobSettings
{
    bool tube = ParameterTable::preampEnabledDefault;
    float eq = ParameterTable::mix.defaultValue;
    float inputDb = ParameterTable::input.defaultValue;
    float outputDb = ParameterTable::output.defaultValue;
};

// "TUBE on, EQ 2.3, INPUT 7 dB, OUTPUT 3 dB"
std::string describe (const KnobSettings& settings);
