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

// Every picture is drawn in its 1x coordinates; `density` is the number of image pixels per such
// unit (1 for the editor's standard set, 2 for the set high-density screens get).
// A picture of size*density pixels with a context that draws in the picture's own units.
struct Canvas
{
    Canvas (int width, int height, int density);

    Image image;
    Graphics g;
};

// A drop shadow rendered at the image's own resolution: the framework's shadow blurs a mask drawn in
// the context's units, which under a scaled context would be a blurred enlargement.
void drawShadow (Graphics& g, const juce::DropShadow& shadow, const Path& path);

// The front panel, 748 x 716: brushed metal, rack ears, logo, captions and the knobs' scales.
Image makeBackground (int density = 1);

// The tube behind its round window, unlit or lit, and the standalone app's icon made from it.
Image makeTube (bool lit, int density = 1);
Image makeIcon (int size);

// The knobs seen from above, pointing at twelve o'clock.
Image makeSmallKnob (int density = 1);
Image makeMixKnob (int density = 1);
} // namespace artwork
