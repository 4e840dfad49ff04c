#pragma once

// What the artwork generator's pictures share: the framework's drawing types, the screws that hold
// both the panel and the tube's bezel, and the pictures each part draws.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace artwork
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Point;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;

inline Point<float> polar (Point<float> centre, float radius, float angleFromTwelve)
{
    return { centre.x + radius * std::sin (angleFromTwelve), centre.y - radius * std::cos (angleFromTwelve) };
}

void drawScrew (Graphics& g, Point<float> centre, float radius, float slotAngle);

// The front panel, 748 x 716: brushed metal, rack ears, logo, captions and the knobs' scales.
Image makeBackground();

// The tube behind its round window, unlit or lit, and the standalone app's icon made from it.
Image makeTube (bool lit);
Image makeIcon (int size);

// The knobs seen from above, pointing at twelve o'clock.
Image makeSmallKnob();
Image makeMixKnob();
} // namespace artwork
