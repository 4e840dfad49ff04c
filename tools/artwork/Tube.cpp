// The tube pictures: a glass tube standing in a round bezel, unlit and lit, and the app's icon.

#include "Artwork.h"

namespace artwork
{
namespace
{
constexpr int tubeWidth = 270, tubeHeight = 263;

void drawBezel (Graphics& g, Point<float> centre, float outer, float inner, bool lit)
{
    Path ring;
    ring.addEllipse (Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (centre));
    ring.addEllipse (Rectangle<float> (inner * 2.0f, inner * 2.0f).withCentre (centre));
    ring.setUsingNonZeroWinding (false);

    ColourGradient metal (Colour (0xff6a6e74), centre.translated (0.0f, -outer), Colour (0xff1b1c1f),
                          centre.translated (0.0f, outer), false);
    metal.addColour (0.35, Colour (0xff45484d));
    g.setGradientFill (metal);
    g.fillPath (ring);

    // Raised lip: lit from above on the outside, shaded on the inside edge.
    g.setColour (Colour (0x70ffffff));
    g.drawEllipse (Rectangle<float> ((outer - 1.5f) * 2.0f, (outer - 1.5f) * 2.0f).withCentre (centre), 1.2f);
    ColourGradient innerLip (Colour (0xff0d0d0e), centre.translated (0.0f, -inner), Colour (0xff8a8e94),
                             centre.translated (0.0f, inner), false);
    g.setGradientFill (innerLip);
    g.drawEllipse (Rectangle<float> ((inner + 1.5f) * 2.0f, (inner + 1.5f) * 2.0f).withCentre (centre), 3.0f);

    // Fine machined rings on the bezel face.
    for (float r = inner + 6.0f; r < outer - 4.0f; r += 3.0f)
    {
        g.setColour (Colour (0x0fffffff));
        g.drawEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), 0.8f);
    }

    for (int i = 0; i < 4; ++i)
        drawScrew (g, polar (centre, (outer + inner) * 0.5f, pi * 0.25f + (float) i * pi * 0.5f), 4.5f, 0.4f + (float) i);

    if (lit)
    {
        // The glow spills onto the inner edge of the bezel.
        ColourGradient spill (Colour (0x70ff8a20), centre, Colour (0x00ff8a20), centre.translated (inner + 10.0f, 0.0f), true);
        spill.addColour (0.85, Colour (0x30ff7a18));
        g.setGradientFill (spill);
        g.fillPath (ring);
    }
}

void drawTube (Graphics& g, Point<float> c, bool lit)
{
    const float glassLeft = c.x - 38.0f, glassRight = c.x + 38.0f;
    const float glassTop = c.y - 78.0f, glassBottom = c.y + 70.0f;
    const float baseBottom = c.y + 92.0f;

    // Glass envelope: a cylinder with a domed top and the sealed exhaust tip.
    Path glass;
    glass.startNewSubPath (glassLeft, glassBottom);
    glass.lineTo (glassLeft, glassTop + 34.0f);
    glass.cubicTo (glassLeft, glassTop + 4.0f, c.x - 18.0f, glassTop, c.x - 6.0f, glassTop);
    glass.lineTo (c.x - 4.0f, glassTop - 9.0f);
    glass.quadraticTo (c.x, glassTop - 13.0f, c.x + 4.0f, glassTop - 9.0f);
    glass.lineTo (c.x + 6.0f, glassTop);
    glass.cubicTo (c.x + 18.0f, glassTop, glassRight, glassTop + 4.0f, glassRight, glassTop + 34.0f);
    glass.lineTo (glassRight, glassBottom);
    glass.closeSubPath();

    if (lit)
    {
        ColourGradient warm (Colour (0xa0ffb050), c.translated (0.0f, 5.0f), Colour (0x30ff6a10), { glassRight, c.y }, true);
        g.setGradientFill (warm);
    }
    else
    {
        g.setColour (Colour (0x26c8d0d8));
    }
    g.fillPath (glass);

    // Getter flash: the silvered dome at the top of the glass.
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (glass);
        ColourGradient getter (Colour (0xe0a6acb3), c.x - 20.0f, glassTop, Colour (0x00383a3e), c.x + 10.0f, glassTop + 36.0f, false);
        getter.addColour (0.4, Colour (0xd0505459));
        g.setGradientFill (getter);
        g.fillRect (Rectangle<float> (glassLeft, glassTop - 14.0f, glassRight - glassLeft, 50.0f));
    }

    // Mica spacers and the support rods.
    g.setColour (Colour (0xff6f6a64));
    for (float x : { c.x - 24.0f, c.x + 24.0f })
        g.fillRect (Rectangle<float> (x - 1.0f, c.y - 46.0f, 2.0f, 114.0f));

    for (float y : { c.y - 44.0f, c.y + 40.0f })
    {
        g.setColour (lit ? Colour (0xd0e9cfa8) : Colour (0xc0b8b3aa));
        g.fillRoundedRectangle (Rectangle<float> (glassLeft + 5.0f, y, glassRight - glassLeft - 10.0f, 5.0f), 2.0f);
    }

    // The plate (anode): a grey box, with a slot through which the heater shows.
    const Rectangle<float> plate (c.x - 20.0f, c.y - 36.0f, 40.0f, 72.0f);
    ColourGradient plateFill (Colour (0xff3a3b3d), plate.getTopLeft(), Colour (0xff222325), plate.getTopRight(), false);
    plateFill.addColour (0.3, Colour (0xff6c6f73));
    plateFill.addColour (0.55, Colour (0xff4c4e51));
    g.setGradientFill (plateFill);
    g.fillRect (plate);
    g.setColour (Colour (0xff1a1a1b));
    for (float x : { plate.getX() + 8.0f, plate.getRight() - 8.0f })
        g.fillRect (Rectangle<float> (x - 0.6f, plate.getY(), 1.2f, plate.getHeight()));

    const Rectangle<float> slot (c.x - 4.5f, plate.getY() + 8.0f, 9.0f, plate.getHeight() - 16.0f);
    g.setColour (Colour (0xff0b0b0b));
    g.fillRect (slot);

    // The heater: a folded wire in the slot, dull when cold, orange-hot when lit.
    Path heater;
    heater.startNewSubPath (slot.getX() + 2.5f, slot.getBottom() - 2.0f);
    heater.lineTo (slot.getX() + 2.5f, slot.getY() + 3.0f);
    heater.quadraticTo (slot.getCentreX(), slot.getY(), slot.getRight() - 2.5f, slot.getY() + 3.0f);
    heater.lineTo (slot.getRight() - 2.5f, slot.getBottom() - 2.0f);
    g.setColour (lit ? Colour (0xffffb347) : Colour (0xff4a3a32));
    g.strokePath (heater, juce::PathStrokeType (lit ? 2.2f : 1.6f));
    if (lit)
    {
        g.setColour (Colour (0xfffff4d0));
        g.strokePath (heater, juce::PathStrokeType (0.8f));
    }

    if (lit)
    {
        // The glow around the heater, through the plate's slot and the glass.
        ColourGradient glow (Colour (0xf0ffc060), slot.getCentre(), Colour (0x00ff6a00), slot.getCentre().translated (78.0f, 0.0f), true);
        glow.addColour (0.12, Colour (0xd0ffa848));
        glow.addColour (0.35, Colour (0x80ff8a25));
        glow.addColour (0.7, Colour (0x28ff7010));
        g.setGradientFill (glow);
        g.fillEllipse (Rectangle<float> (156.0f, 190.0f).withCentre (slot.getCentre()));
    }

    // Glass reflections: a long highlight on the left, a narrow one on the right.
    ColourGradient reflection (Colour (0x00ffffff), glassLeft + 4.0f, 0.0f, Colour (0x00ffffff), glassLeft + 18.0f, 0.0f, false);
    reflection.addColour (0.45, Colour (lit ? 0x90fff0dd : 0x80ffffff));
    g.setGradientFill (reflection);
    g.fillRoundedRectangle (Rectangle<float> (glassLeft + 4.0f, glassTop + 22.0f, 14.0f, glassBottom - glassTop - 34.0f), 7.0f);
    g.setColour (Colour (0x50ffffff));
    g.fillRoundedRectangle (Rectangle<float> (glassRight - 9.0f, glassTop + 34.0f, 3.5f, 70.0f), 1.75f);

    g.setColour (lit ? Colour (0x90ffd49a) : Colour (0x70d8dde2));
    g.strokePath (glass, juce::PathStrokeType (1.3f));

    // Bakelite base with its pins' shadow.
    const Rectangle<float> base (c.x - 42.0f, glassBottom - 2.0f, 84.0f, baseBottom - glassBottom + 2.0f);
    ColourGradient bakelite (Colour (0xff1d1e20), base.getTopLeft(), Colour (0xff0e0e0f), base.getTopRight(), false);
    bakelite.addColour (0.32, Colour (0xff4a4c50));
    g.setGradientFill (bakelite);
    g.fillRoundedRectangle (base, 5.0f);
    g.setColour (Colour (0x50ffffff));
    g.drawLine (base.getX() + 4.0f, base.getY() + 1.0f, base.getRight() - 4.0f, base.getY() + 1.0f, 1.0f);
    g.setColour (Colour (0xff4b4d51));
    g.fillRect (Rectangle<float> (base.getX() + 6.0f, base.getY() + 8.0f, base.getWidth() - 12.0f, 2.0f));
}

constexpr float bezelOuterRadius = 130.5f, bezelInnerRadius = 106.0f;

// The tube behind its round window, in the bezel, about centre.
void drawTubeWindow (Graphics& g, Point<float> centre, bool lit)
{
    constexpr float outer = bezelOuterRadius, inner = bezelInnerRadius;

    // The inside of the bezel: cool and dark when off, warm and lit when on.
    const auto window = Rectangle<float> (inner * 2.0f + 4.0f, inner * 2.0f + 4.0f).withCentre (centre);
    ColourGradient inside = lit ? ColourGradient (Colour (0xffb8621e), centre.translated (0.0f, -4.0f), Colour (0xff220e05), centre.translated (inner, 0.0f), true)
                                : ColourGradient (Colour (0xff34363a), centre.translated (0.0f, -4.0f), Colour (0xff0e0f10), centre.translated (inner, 0.0f), true);
    inside.addColour (0.55, lit ? Colour (0xff6a3210) : Colour (0xff1f2023));
    g.setGradientFill (inside);
    g.fillEllipse (window);

    {
        Graphics::ScopedSaveState save (g);
        Path clip;
        clip.addEllipse (window);
        g.reduceClipRegion (clip);
        drawTube (g, centre.translated (0.0f, -8.0f), lit);
    }

    drawBezel (g, centre, outer, inner, lit);
}
} // namespace

Image makeTube (bool lit, int density)
{
    Canvas canvas (tubeWidth, tubeHeight, density);
    drawTubeWindow (canvas.g, { tubeWidth * 0.5f, tubeHeight * 0.5f }, lit);
    return canvas.image;
}

// The standalone app's icon: the lit tube in its bezel, drawn to fill a square of the given size.
Image makeIcon (int size)
{
    Image image (Image::ARGB, size, size, true);
    Graphics g (image);
    constexpr float extent = bezelOuterRadius + 1.0f;
    g.addTransform (juce::AffineTransform::scale ((float) size / (2.0f * extent)));
    drawTubeWindow (g, { extent, extent }, true);
    return image;
}
} // namespace artwork
