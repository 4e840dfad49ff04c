/*
 * Converts knob values between the plug-in's units, its step grid and the normalised 0..1 values
 * host parameters take, and formats them at the resolution of their step.
 */
#include "Knobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

float snapToGrid (const ParameterTable::Stepped& range, float value)
{
    // Adding 0.5 before floor rounds to the nearest step, with halves going up. For example, start
    // 0, step 0.5 and value 1.3 give floor(2.6 + 0.5) = 3, which is 1.5.
    const float snapped = range.start + range.step * std::floor ((value - range.start) / range.step + 0.5f);
    return std::clamp (snapped, range.start, range.end);
}

float toNormalised (const ParameterTable::Stepped& range, float value)
{
    return std::clamp ((value - range.start) / (range.end - range.start), 0.0f, 1.0f);
}

float fromNormalised (const ParameterTable::Stepped& range, float normalised)
{
    // Snapped, so a value read back from the host sits on the knob's grid.
    return snapToGrid (range, range.start + normalised * (range.end - range.start));
}

std::string formatValue (const ParameterTable::Stepped& range, float value)
{
    // One decimal for a step below 1, otherwise whole numbers.
    const int decimals = range.step < 1.0f ? 1 : 0;
    char text[32];
    std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value);
    return text;
}

std::string describe (const KnobSettings& s)
{
    return std::string ("TUBE ") + (s.tube ? "on" : "off")
           + ", EQ " + formatValue (eqKnob.range, s.eq)
           + ", INPUT " + formatValue (inputKnob.range, s.inputDb) + " dB"
           + ", OUTPUT " + formatValue (outputKnob.range, s.outputDb) + " dB";
}
