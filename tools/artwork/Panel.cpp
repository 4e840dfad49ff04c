// The front panel: brushed aluminium between two rack ears with handles, the logo, the engraved
// captions, and the scales and wells around the knobs.

#include "Artwork.h"

#include <vector>

namespace artwork
{
namespace
{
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

//==============================================================================
// Brushed aluminium: white noise smeared along x into long streaks, with a little per-row
// variation, around a base grey level. Made pixel by pixel at the picture's density: the streaks
// keep their length in the panel's units, and their contrast per pixel (a box of n noise values
// has 1/sqrt(n) of one value's spread) stays that of the 1x sheet.
Image brushedMetal (int width, int height, float level, juce::int64 seed, int density)
{
    juce::Random random (seed);
    width *= density;
    height *= density;
    const float contrast = std::sqrt ((float) density);
    Image image (Image::ARGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    std::vector<float> noise ((size_t) (width + 64 * density)), streak ((size_t) width);

    for (int y = 0; y < height; ++y)
    {
        const float rowShade = (random.nextFloat() - 0.5f) * 0.025f;

        for (auto& n : noise)
            n = random.nextFloat() - 0.5f;

        // Two box filters of different length: long faint streaks and short sharper ones.
        const int longRun = 48 * density, shortRun = 6 * density;
        float longSum = 0.0f, shortSum = 0.0f;

        for (int i = 0; i < longRun; ++i)
            longSum += noise[(size_t) i];

        for (int i = 0; i < shortRun; ++i)
            shortSum += noise[(size_t) i];

        for (int x = 0; x < width; ++x)
        {
            streak[(size_t) x] = (longSum / (float) longRun * 0.30f + shortSum / (float) shortRun * 0.06f) * contrast;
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

// The sheet is already at the picture's density: it is laid down pixel for pixel, not scaled.
void fillWithMetal (Graphics& g, Rectangle<int> area, const Image& metal, int density)
{
    Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    if (density != 1)
        g.addTransform (juce::AffineTransform::scale (1.0f / (float) density));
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
} // namespace

Canvas::Canvas (int width, int height, int density)
    : image (Image::ARGB, width * density, height * density, true), g (image)
{
    if (density != 1)
        g.addTransform (juce::AffineTransform::scale ((float) density));
}

void drawShadow (Graphics& g, const juce::DropShadow& shadow, const Path& path)
{
    const float density = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (juce::exactlyEqual (density, 1.0f))
    {
        shadow.drawForPath (g, path);
        return;
    }

    Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / density));
    Path dense (path);
    dense.applyTransform (juce::AffineTransform::scale (density));
    juce::DropShadow (shadow.colour, juce::roundToInt ((float) shadow.radius * density),
                      (shadow.offset.toFloat() * density).roundToInt())
        .drawForPath (g, dense);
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

namespace
{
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
        drawShadow (g, juce::DropShadow (Colour (0x90000000), 8, { 3, 5 }), post);
        fillChrome (g, post, post.getBounds());
    }

    Path bar;
    const auto barArea = Rectangle<float> (centreX - barWidth * 0.5f, top + 8.0f, barWidth, bottom - top - 16.0f);
    bar.addRoundedRectangle (barArea, barWidth * 0.5f);
    drawShadow (g, juce::DropShadow (Colour (0xa0000000), 14, { 7, 9 }), bar);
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
    drawShadow (g, juce::DropShadow (Colour (0xb0000000), 12, { 0, 5 }), body);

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
} // namespace

Image makeBackground (int density)
{
    Canvas canvas (panelWidth, panelHeight, density);
    auto& g = canvas.g;
    const Rectangle<int> panelArea (panelWidth, panelHeight);
    const auto bounds = panelArea.toFloat();

    // Ears, then the centre panel, each with its own brushed sheet.
    const auto earMetal = brushedMetal (panelWidth, panelHeight, 0.70f, 7, density);
    const auto panelMetal = brushedMetal (panelWidth, panelHeight, 0.79f, 11, density);
    fillWithMetal (g, panelArea, earMetal, density);

    const auto centrePanel = Rectangle<float> (earWidth, 0.0f, rightEarX - earWidth, bounds.getHeight());
    fillWithMetal (g, centrePanel.toNearestInt(), panelMetal, density);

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
        drawShadow (g, juce::DropShadow (Colour (0xc0000000), 18, { 0, 8 }), seat);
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

    roundCorners (canvas.image, 9.0f * (float) density);
    return canvas.image;
}
} // namespace artwork
