// Draws the six pictures of the editor and the standalone app's icon (48 and 256 pixels square), and
// writes them as PNG files:
//     qrv_artwork <output folder>
// The pictures are deterministic (fixed noise seeds), so running this again on the same fonts gives
// the same files. scripts/make-artwork.sh builds and runs it into resources/.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Point;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;

// Panel geometry; the editor places its controls on top of these areas, so the captions and the
// painted knob bodies have to sit exactly where the controls land.
constexpr int panelWidth = 748, panelHeight = 716;
constexpr float earWidth = 151.0f, rightEarX = 598.0f;
constexpr float tubeCentreX = 374.0f, tubeCentreY = 290.0f;
constexpr float mixCentreX = 374.0f, mixCentreY = 527.0f;
constexpr float inputCentreX = 227.5f, outputCentreX = 513.0f, smallKnobCentreY = 617.0f;

const Colour captionColour (0xff3a3c40);

//==============================================================================
juce::Font sansFont (float height, bool bold)
{
    return juce::Font (juce::FontOptions ("Liberation Sans", height,
                                          bold ? juce::Font::bold : juce::Font::plain));
}

// Letter-spaced capitals, centred on centreX, standing on the baseline.
void drawCaption (Graphics& g, const juce::String& text, float centreX, float baseline,
                  float height, float tracking, Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (sansFont (height, true).withExtraKerningFactor (tracking), text, 0.0f, baseline);

    // The tracking also follows the last letter; leave it out when centring.
    const auto bounds = glyphs.getBoundingBox (0, -1, true);
    glyphs.moveRangeOfGlyphs (0, -1, centreX - bounds.getCentreX(), 0.0f);

    // A one-pixel light edge below makes the letters look engraved into the metal.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    glyphs.draw (g);
}

Point<float> polar (Point<float> centre, float radius, float angleFromTwelve)
{
    return { centre.x + radius * std::sin (angleFromTwelve), centre.y - radius * std::cos (angleFromTwelve) };
}

//==============================================================================
// Brushed aluminium: white noise smeared along x into long streaks, with a little per-row
// variation, around a base grey level.
Image brushedMetal (int width, int height, float level, juce::int64 seed)
{
    juce::Random random (seed);
    Image image (Image::ARGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    std::vector<float> noise ((size_t) width + 64), streak ((size_t) width);

    for (int y = 0; y < height; ++y)
    {
        const float rowShade = (random.nextFloat() - 0.5f) * 0.025f;

        for (auto& n : noise)
            n = random.nextFloat() - 0.5f;

        // Two box filters of different length: long faint streaks and short sharper ones.
        constexpr int longRun = 48, shortRun = 6;
        float longSum = 0.0f, shortSum = 0.0f;

        for (int i = 0; i < longRun; ++i)
            longSum += noise[(size_t) i];

        for (int i = 0; i < shortRun; ++i)
            shortSum += noise[(size_t) i];

        for (int x = 0; x < width; ++x)
        {
            streak[(size_t) x] = longSum / (float) longRun * 0.30f + shortSum / (float) shortRun * 0.06f;
            longSum += noise[(size_t) (x + longRun)] - noise[(size_t) x];
            shortSum += noise[(size_t) (x + shortRun)] - noise[(size_t) x];
        }

        for (int x = 0; x < width; ++x)
        {
            const float v = juce::jlimit (0.0f, 1.0f, level + rowShade + streak[(size_t) x]);
            const auto grey = (juce::uint8) juce::roundToInt (v * 255.0f);
            // A faint cool tint, as anodised aluminium has.
            pixels.setPixelColour (x, y, Colour (grey, grey, (juce::uint8) juce::jmin (255, grey + 3)));
        }
    }

    return image;
}

void fillWithMetal (Graphics& g, Rectangle<int> area, const Image& metal)
{
    Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.drawImageAt (metal, 0, 0);
}

// Polished chrome across a vertical part: bright bands where the room is reflected.
void fillChrome (Graphics& g, const Path& shape, Rectangle<float> bounds)
{
    ColourGradient chrome (Colour (0xff55595e), bounds.getTopLeft(), Colour (0xff4a4d52), bounds.getTopRight(), false);
    chrome.addColour (0.12, Colour (0xffe9edf1));
    chrome.addColour (0.28, Colour (0xffa9aeb4));
    chrome.addColour (0.45, Colour (0xfffbfcfd));
    chrome.addColour (0.62, Colour (0xffc6cace));
    chrome.addColour (0.82, Colour (0xff7d8187));
    g.setGradientFill (chrome);
    g.fillPath (shape);
    g.setColour (Colour (0x90303236));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void drawScrew (Graphics& g, Point<float> centre, float radius, float slotAngle)
{
    juce::DropShadow (Colour (0x80000000), 3, { 1, 2 }).drawForRectangle (
        g, Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre).toNearestInt());

    ColourGradient head (Colour (0xfff2f4f6), centre.translated (-radius * 0.6f, -radius * 0.6f),
                         Colour (0xff5f6368), centre.translated (radius, radius), true);
    g.setGradientFill (head);
    g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    g.setColour (Colour (0xff3d4044));
    g.drawEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 0.8f);

    const auto d = Point<float> (std::cos (slotAngle), std::sin (slotAngle)) * (radius * 0.8f);
    g.setColour (Colour (0xff2a2c2f));
    g.drawLine ({ centre - d, centre + d }, radius * 0.32f);
}

// A recessed oval slot for the rack screw: light catches its lower lip, its upper edge is in shadow.
void drawMountingSlot (Graphics& g, Point<float> centre)
{
    const auto slot = Rectangle<float> (44.0f, 15.0f).withCentre (centre);
    g.setColour (Colour (0xa0ffffff));
    g.fillRoundedRectangle (slot.translated (0.0f, 1.2f), 7.5f);
    g.setColour (Colour (0xff0c0d0e));
    g.fillRoundedRectangle (slot, 7.5f);

    ColourGradient depth (Colour (0xff000000), slot.getTopLeft(), Colour (0xff2a2c30), slot.getBottomLeft(), false);
    g.setGradientFill (depth);
    g.fillRoundedRectangle (slot.reduced (1.0f), 6.5f);
}

// A vertical chrome bar handle standing off the ear on two posts.
void drawHandle (Graphics& g, float centreX, float top, float bottom)
{
    constexpr float barWidth = 24.0f, postHeight = 38.0f, postWidth = 40.0f;

    for (auto y : { top, bottom - postHeight })
    {
        Path post;
        post.addRoundedRectangle (Rectangle<float> (centreX - postWidth * 0.5f, y, postWidth, postHeight), 6.0f);
        juce::DropShadow (Colour (0x90000000), 8, { 3, 5 }).drawForPath (g, post);
        fillChrome (g, post, post.getBounds());
    }

    Path bar;
    const auto barArea = Rectangle<float> (centreX - barWidth * 0.5f, top + 8.0f, barWidth, bottom - top - 16.0f);
    bar.addRoundedRectangle (barArea, barWidth * 0.5f);
    juce::DropShadow (Colour (0xa0000000), 14, { 7, 9 }).drawForPath (g, bar);
    fillChrome (g, bar, barArea);

    // A soft vertical reflection of the room along the bar.
    ColourGradient sheen (Colour (0x00ffffff), barArea.getTopLeft(), Colour (0x00ffffff), barArea.getBottomLeft(), false);
    sheen.addColour (0.18, Colour (0x50ffffff));
    sheen.addColour (0.5, Colour (0x00ffffff));
    sheen.addColour (0.8, Colour (0x30ffffff));
    g.setGradientFill (sheen);
    g.fillPath (bar);

    drawScrew (g, { centreX, top + postHeight * 0.5f + 5.0f }, 5.0f, 0.6f);
    drawScrew (g, { centreX, bottom - postHeight * 0.5f - 5.0f }, 5.0f, 2.1f);
}

void drawEar (Graphics& g, float left, float width, bool handleOnRight)
{
    const float slotX = handleOnRight ? left + 48.0f : left + width - 48.0f;
    const float handleX = handleOnRight ? left + width - 44.0f : left + 44.0f;

    drawMountingSlot (g, { slotX, 70.0f });
    drawMountingSlot (g, { slotX, 646.0f });
    drawHandle (g, handleX, 118.0f, 598.0f);
}

// Tick marks on the panel around a knob, over its 288 degree travel, leaving out the ones under
// the caption above it.
void drawScale (Graphics& g, Point<float> centre, float innerRadius, float outerRadius, int numTicks)
{
    for (int i = 0; i < numTicks; ++i)
    {
        const float angle = -0.8f * pi + 1.6f * pi * (float) i / (float) (numTicks - 1);
        if (std::abs (angle) < 0.22f * pi)
            continue;

        const bool major = (i == 0 || i == numTicks - 1 || i == numTicks / 2);
        const auto a = polar (centre, innerRadius, angle), b = polar (centre, major ? outerRadius + 2.0f : outerRadius, angle);
        g.setColour (Colour (0x80ffffff));
        g.drawLine (juce::Line<float> (a.translated (0.0f, 1.0f), b.translated (0.0f, 1.0f)), major ? 2.0f : 1.4f);
        g.setColour (captionColour);
        g.drawLine ({ a, b }, major ? 2.0f : 1.4f);
    }
}

// The dark, slightly sunken body around a knob, with the shadow the knob throws on the panel.
void drawKnobWell (Graphics& g, Point<float> centre, float radius)
{
    Path body;
    body.addEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    juce::DropShadow (Colour (0xb0000000), 12, { 0, 5 }).drawForPath (g, body);

    ColourGradient fill (Colour (0xff2c2e31), centre.translated (0.0f, -radius), Colour (0xff121314),
                         centre.translated (0.0f, radius), false);
    g.setGradientFill (fill);
    g.fillPath (body);
    g.setColour (Colour (0x60ffffff));
    g.drawEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre).translated (0.0f, 0.6f), 1.0f);
}

void drawLogo (Graphics& g)
{
    const Rectangle<float> badge (252.0f, 30.0f, 244.0f, 83.0f);

    // Bevelled recess: light lower lip, dark upper one.
    g.setColour (Colour (0xb0ffffff));
    g.fillRoundedRectangle (badge.translated (0.0f, 1.5f), 9.0f);
    g.setColour (Colour (0xff16171a));
    g.fillRoundedRectangle (badge.translated (0.0f, -0.5f), 9.0f);

    ColourGradient plate (Colour (0xff34373b), badge.getTopLeft(), Colour (0xff141517), badge.getBottomLeft(), false);
    g.setGradientFill (plate);
    g.fillRoundedRectangle (badge.reduced (2.0f), 7.5f);

    // Emblem: a ring with the maker's initial.
    const Point<float> emblem (badge.getX() + 38.0f, badge.getCentreY());
    ColourGradient ring (Colour (0xfff7c27a), emblem.translated (0.0f, -22.0f), Colour (0xffa65412), emblem.translated (0.0f, 22.0f), false);
    g.setGradientFill (ring);
    g.drawEllipse (Rectangle<float> (44.0f, 44.0f).withCentre (emblem), 3.0f);
    g.setFont (sansFont (28.0f, true));
    g.drawText ("T", Rectangle<float> (44.0f, 44.0f).withCentre (emblem).translated (0.0f, 1.0f), juce::Justification::centred);

    const float textLeft = badge.getX() + 70.0f, textWidth = badge.getRight() - 10.0f - textLeft;
    auto chrome = ColourGradient (Colour (0xfffcfdfe), 0.0f, 44.0f, Colour (0xff9ea4ab), 0.0f, 68.0f, false);
    g.setGradientFill (chrome);
    juce::GlyphArrangement product;
    product.addFittedText (sansFont (24.0f, true).withExtraKerningFactor (0.04f), "QRV",
                           textLeft, 42.0f, textWidth, 26.0f, juce::Justification::left, 1);
    product.draw (g);

    g.setColour (Colour (0xffd9dde2));
    g.setFont (sansFont (13.0f, false).withExtraKerningFactor (0.08f));
    g.drawText ("VOCAL PREAMP", Rectangle<float> (textLeft + 58.0f, 48.0f, textWidth - 58.0f, 18.0f), juce::Justification::left);

    g.setColour (Colour (0xffe39a45));
    g.fillRect (Rectangle<float> (textLeft, 73.0f, textWidth, 1.2f));

    g.setColour (Colour (0xffc9cdd2));
    g.setFont (sansFont (9.6f, true).withExtraKerningFactor (0.11f));
    g.drawText ("TOVREN AUDIO", Rectangle<float> (textLeft, 78.0f, textWidth, 13.0f), juce::Justification::left);
    g.setColour (Colour (0xffb4b9bf));
    g.setFont (sansFont (8.4f, false).withExtraKerningFactor (0.16f));
    g.drawText ("INTERNATIONAL", Rectangle<float> (textLeft, 91.0f, textWidth, 12.0f), juce::Justification::left);
}

// Cuts the rounded corners out of an opaque picture by coverage, leaving every other pixel fully
// opaque (a clip path would leave the last column a little translucent).
void roundCorners (Image& image, float radius)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const int w = image.getWidth(), h = image.getHeight();
    const int extent = (int) std::ceil (radius);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool left = x < extent, right = x >= w - extent, top = y < extent, bottom = y >= h - extent;
            if (! ((left || right) && (top || bottom)))
                continue;

            const float cx = left ? radius : (float) w - radius, cy = top ? radius : (float) h - radius;
            const float distance = juce::Point<float> ((float) x + 0.5f - cx, (float) y + 0.5f - cy).getDistanceFromOrigin();
            const float beyondCentre = ((left ? (float) x + 0.5f < cx : (float) x + 0.5f > cx)
                                        && (top ? (float) y + 0.5f < cy : (float) y + 0.5f > cy)) ? 1.0f : 0.0f;
            const float coverage = beyondCentre > 0.0f ? juce::jlimit (0.0f, 1.0f, radius + 0.5f - distance) : 1.0f;
            pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).withMultipliedAlpha (coverage));
        }
}

Image makeBackground()
{
    Image image (Image::ARGB, panelWidth, panelHeight, true);
    Graphics g (image);
    const auto bounds = image.getBounds().toFloat();


    // Ears, then the centre panel, each with its own brushed sheet.
    const auto earMetal = brushedMetal (panelWidth, panelHeight, 0.70f, 7);
    const auto panelMetal = brushedMetal (panelWidth, panelHeight, 0.79f, 11);
    fillWithMetal (g, image.getBounds(), earMetal);

    const auto centrePanel = Rectangle<float> (earWidth, 0.0f, rightEarX - earWidth, bounds.getHeight());
    fillWithMetal (g, centrePanel.toNearestInt(), panelMetal);

    // Light from above: a soft fall-off down the panel and a broad diagonal sheen.
    ColourGradient fall (Colour (0x28ffffff), 0.0f, 0.0f, Colour (0x30000000), 0.0f, bounds.getHeight(), false);
    fall.addColour (0.45, Colour (0x00ffffff));
    g.setGradientFill (fall);
    g.fillRect (bounds);

    ColourGradient sheen (Colour (0x00ffffff), 180.0f, 0.0f, Colour (0x00ffffff), 560.0f, 716.0f, false);
    sheen.addColour (0.42, Colour (0x22ffffff));
    sheen.addColour (0.55, Colour (0x08ffffff));
    g.setGradientFill (sheen);
    g.fillRect (centrePanel);

    // The seams where the ears meet the panel: a dark gap and a lit edge on each side.
    for (float seam : { earWidth, rightEarX })
    {
        g.setColour (Colour (0xc0202124));
        g.fillRect (Rectangle<float> (seam - 1.5f, 0.0f, 2.0f, bounds.getHeight()));
        g.setColour (Colour (0x70ffffff));
        g.fillRect (Rectangle<float> (seam + 0.5f, 0.0f, 1.0f, bounds.getHeight()));
        g.setColour (Colour (0x50000000));
        g.fillRect (Rectangle<float> (seam - 3.0f, 0.0f, 1.5f, bounds.getHeight()));
    }

    // Bevel round the outer edge.
    g.setColour (Colour (0x90ffffff));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 8.0f, 1.2f);
    g.setColour (Colour (0x70000000));
    g.drawRoundedRectangle (bounds.reduced (0.3f), 9.0f, 0.8f);

    drawEar (g, 0.0f, earWidth, false);
    drawEar (g, rightEarX, panelWidth - rightEarX, true);

    drawLogo (g);

    // The tube's seat: a dark well under the round bezel of the tube picture.
    {
        Path seat;
        seat.addEllipse (Rectangle<float> (262.0f, 262.0f).withCentre ({ tubeCentreX, tubeCentreY }));
        juce::DropShadow (Colour (0xc0000000), 18, { 0, 8 }).drawForPath (g, seat);
        g.setColour (Colour (0xff1a1b1d));
        g.fillPath (seat);
        g.setColour (Colour (0x80ffffff));
        g.drawEllipse (Rectangle<float> (266.0f, 266.0f).withCentre ({ tubeCentreX, tubeCentreY + 1.0f }), 1.2f);
    }

    drawCaption (g, "TUBE", 374.0f, 145.0f, 15.0f, 0.22f, captionColour);
    drawCaption (g, "EQ", 373.0f, 456.0f, 16.0f, 0.12f, captionColour);
    drawCaption (g, "INPUT", 228.5f, 555.0f, 15.0f, 0.22f, captionColour);
    drawCaption (g, "OUTPUT", 511.5f, 556.0f, 15.5f, 0.24f, captionColour);

    drawScale (g, { mixCentreX, mixCentreY }, 71.0f, 78.0f, 11);
    drawKnobWell (g, { mixCentreX, mixCentreY }, 66.0f);

    for (float x : { inputCentreX, outputCentreX })
    {
        drawScale (g, { x, smallKnobCentreY }, 55.0f, 61.0f, 11);
        drawKnobWell (g, { x, smallKnobCentreY }, 50.0f);
    }

    roundCorners (image, 9.0f);
    return image;
}

//==============================================================================
// Tube pictures: a round bezel with a glass tube standing inside it.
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

Image makeTube (bool lit)
{
    Image image (Image::ARGB, tubeWidth, tubeHeight, true);
    Graphics g (image);
    drawTubeWindow (g, { tubeWidth * 0.5f, tubeHeight * 0.5f }, lit);
    return image;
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

//==============================================================================
// Knobs seen from above. Everything but the pointer is round about the picture's centre, so the
// shading stays believable while the picture turns.
void drawKnobCap (Graphics& g, Point<float> c, float radius)
{
    const auto circle = [c] (float r) { return Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c); };

    // The step from skirt to cap: a dark groove then a bright rim.
    g.setColour (Colour (0xff0c0c0d));
    g.fillEllipse (circle (radius + 1.5f));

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
    g.drawLine ({ c.x, c.y - from + 1.0f, c.x, c.y - to + 1.0f }, thickness + 2.0f);
    Path line;
    line.startNewSubPath (c.x, c.y - from);
    line.lineTo (c.x, c.y - to);
    g.setColour (juce::Colours::white);
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

Image makeSmallKnob()
{
    constexpr int width = 99, height = 101;
    Image image (Image::ARGB, width, height, true);
    Graphics g (image);
    const Point<float> c (width * 0.5f, height * 0.5f);
    constexpr float radius = 47.0f;
    const auto circle = [c] (float r) { return Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c); };

    // Knurled skirt.
    ColourGradient skirt (Colour (0xff2d2f33), c, Colour (0xff111214), c.translated (radius, 0.0f), true);
    skirt.addColour (0.8, Colour (0xff26282b));
    g.setGradientFill (skirt);
    g.fillEllipse (circle (radius));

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
    return image;
}

Image makeMixKnob()
{
    constexpr int width = 134, height = 135;
    Image image (Image::ARGB, width, height, true);
    Graphics g (image);
    const Point<float> c (width * 0.5f, height * 0.5f);

    // Eight lobes, one of them under the pointer: r = R - a (1 - cos 8φ) / 2.
    constexpr float outerRadius = 64.0f, depth = 7.0f;
    Path rim;
    for (int i = 0; i <= 720; ++i)
    {
        const float angle = 2.0f * pi * (float) i / 720.0f;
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
        const float angle = (float) i * pi * 0.25f;
        g.setColour (Colour (0x22ffffff));
        g.drawLine ({ polar (c, 50.0f, angle), polar (c, outerRadius - 2.0f, angle) }, 5.0f);
    }

    g.setColour (Colour (0x70a9aeb4));
    g.strokePath (rim, juce::PathStrokeType (1.2f));

    drawKnobCap (g, c, 46.0f);
    drawPointer (g, c, 11.0f, 44.0f, 4.0f);
    return image;
}

//==============================================================================
bool writePng (const Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, bytes) && file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qrv_artwork <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    bool ok = writePng (makeBackground(), folder.getChildFile ("background.png"))
           && writePng (makeTube (false), folder.getChildFile ("tube_off.png"))
           && writePng (makeTube (true), folder.getChildFile ("tube_on.png"))
           && writePng (makeMixKnob(), folder.getChildFile ("knob_mix.png"));

    // The input and output knobs are the same picture, written as two identical files.
    const auto smallKnob = makeSmallKnob();
    ok = ok && writePng (smallKnob, folder.getChildFile ("knob_input.png"))
            && folder.getChildFile ("knob_input.png").copyFileTo (folder.getChildFile ("knob_output.png"));

    // Not compiled into the plug-in: the app's icon, installed into the desktop's icon theme.
    for (const int size : { 48, 256 })
        ok = ok && writePng (makeIcon (size), folder.getChildFile ("icon_" + juce::String (size) + ".png"));

    juce::DeletedAtShutdown::deleteAll();

    if (! ok)
    {
        std::cerr << "qrv_artwork: could not write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
