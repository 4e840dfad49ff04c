// Knobs seen from above. Everything but the pointer is round about the picture's centre, so the
// shading stays believable while the picture turns.

#include "Artwork.h"

namespace artwork
{
namespace
{
void drawKnobCap (Graphics& g, Point<float> c, float radius)
{
    // Builds the bounding square for a circle of radius r about c, so fillEllipse and drawEllipse
    // give true circles on the knob's centre.
    const auto circle = [c] (float r) { return Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c); };

    // The step from skirt to cap: a dark groove then a bright rim.
    g.setColour (Colour (0xff0c0c0d));
    // The groove is 1.5 wider than the cap and painted first; the cap then covers all of it but a
    // dark 1.5 ring at its edge.
    g.fillEllipse (circle (radius + 1.5f));

    // Radial gradient from the centre out to the cap's radius, so the stops at 0.55 and 0.86 are
    // fractions of that radius.
    ColourGradient cap (Colour (0xff55585d), c, Colour (0xff1f2023), c.translated (radius, 0.0f), true);
    cap.addColour (0.55, Colour (0xff3b3d41));
    cap.addColour (0.86, Colour (0xff4a4d52));
    g.setGradientFill (cap);
    g.fillEllipse (circle (radius));

    // Machined rings on the cap's face.
    for (float r = 3.0f; r < radius - 1.0f; r += 1.5f)
    {
        const bool light = ((int) (r * 2.0f) % 3) == 0;
        g.setColour (light ? Colour (0x12ffffff) : Colour (0x14000000));
        g.drawEllipse (circle (r), 0.7f);
    }

    g.setColour (Colour (0x60c8ccd2));
    g.drawEllipse (circle (radius - 0.6f), 1.0f);
}

void drawPointer (Graphics& g, Point<float> c, float from, float to, float thickness)
{
    g.setColour (Colour (0x80000000));
    // A wider translucent black line, one unit lower, drawn before the white stroke so it shows as
    // a shadow below and around it.
    g.drawLine ({ c.x, c.y - from + 1.0f, c.x, c.y - to + 1.0f }, thickness + 2.0f);
    Path line;
    // The pointer runs straight up from the centre, from `from` to `to` units away; any other
    // direction comes from turning the whole picture.
    line.startNewSubPath (c.x, c.y - from);
    line.lineTo (c.x, c.y - to);
    g.setColour (juce::Colours::white);
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

Image makeSmallKnob (int density)
{
    constexpr int width = 99, height = 101;
    Canvas canvas (width, height, density);
    auto& g = canvas.g;
    const Point<float> c (width * 0.5f, height * 0.5f);
    constexpr float radius = 47.0f;
    const auto circle = [c] (float r) { return Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c); };

    // Knurled skirt.
    ColourGradient skirt (Colour (0xff2d2f33), c, Colour (0xff111214), c.translated (radius, 0.0f), true);
    skirt.addColour (0.8, Colour (0xff26282b));
    g.setGradientFill (skirt);
    g.fillEllipse (circle (radius));

    // 72 strokes, one every 5 degrees, alternating light and dark, from radius 40.5 to 46: the
    // knurling sits outside the 37 cap drawn later.
    for (int i = 0; i < 72; ++i)
    {
        const float angle = 2.0f * pi * (float) i / 72.0f;
        g.setColour (i % 2 == 0 ? Colour (0x30ffffff) : Colour (0x60000000));
        g.drawLine ({ polar (c, radius - 6.5f, angle), polar (c, radius - 1.0f, angle) }, 1.3f);
    }

    g.setColour (Colour (0x50b0b5bb));
    g.drawEllipse (circle (radius - 0.7f), 1.2f);

    drawKnobCap (g, c, 37.0f);
    drawPointer (g, c, 9.0f, 35.0f, 3.5f);
    return canvas.image;
}

Image makeMixKnob (int density)
{
    constexpr int width = 134, height = 135;
    Canvas canvas (width, height, density);
    auto& g = canvas.g;
    const Point<float> c (width * 0.5f, height * 0.5f);

    // Eight lobes, one of them under the pointer: r = R - a (1 - cos 8φ) / 2.
    constexpr float outerRadius = 64.0f, depth = 7.0f;
    Path rim;
    // 721 points: i = 720 lands on angle 2π, the same point as i = 0, so the outline meets itself
    // before closeSubPath.
    for (int i = 0; i <= 720; ++i)
    {
        const float angle = 2.0f * pi * (float) i / 720.0f;
        // At angle 0, cos 8φ = 1 and r = 64, a lobe peak; at φ = π/8, cos 8φ = -1 and r = 64 - 7 =
        // 57, the deepest notch.
        const float r = outerRadius - depth * 0.5f * (1.0f - std::cos (8.0f * angle));
        const auto p = polar (c, r, angle);
        if (i == 0)
            rim.startNewSubPath (p);
        else
            rim.lineTo (p);
    }
    rim.closeSubPath();

    ColourGradient body (Colour (0xff3a3c40), c, Colour (0xff131416), c.translated (outerRadius, 0.0f), true);
    body.addColour (0.7, Colour (0xff2a2c2f));
    body.addColour (0.93, Colour (0xff3c3f43));
    g.setGradientFill (body);
    g.fillPath (rim);

    // Each lobe's ridge catches a little light.
    for (int i = 0; i < 8; ++i)
    {
        // Steps of π/4 land on each peak of the outline above, where cos 8φ = 1.
        const float angle = (float) i * pi * 0.25f;
        g.setColour (Colour (0x22ffffff));
        // The highlights run from radius 50 to 62, outside the 46 cap drawn over the centre, so
        // they stay visible.
        g.drawLine ({ polar (c, 50.0f, angle), polar (c, outerRadius - 2.0f, angle) }, 5.0f);
    }

    g.setColour (Colour (0x70a9aeb4));
    g.strokePath (rim, juce::PathStrokeType (1.2f));

    drawKnobCap (g, c, 46.0f);
    drawPointer (g, c, 11.0f, 44.0f, 4.0f);
    return canvas.image;
}
} // namespace artwork
