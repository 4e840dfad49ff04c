// The editor on screens of more than one physical pixel per unit: the panel's pictures come from
// the 2x set where display scale times interface scale exceeds 1, from the standard set elsewhere,
// always in the same place. Rendered offscreen at the display scale a host would set.

#include "EditorTestSupport.h"

#include <BinaryData.h>

#include <algorithm>

using namespace EditorTestSupport;

namespace
{
juce::Image decode (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

struct Pictures
{
    juce::Image background = decode (BinaryData::background_png, BinaryData::background_pngSize);
    juce::Image background2x = decode (BinaryData::background2x_png, BinaryData::background2x_pngSize);
    juce::Image tubeOn = decode (BinaryData::tube_on_png, BinaryData::tube_on_pngSize);
    juce::Image tubeOn2x = decode (BinaryData::tube_on2x_png, BinaryData::tube_on2x_pngSize);
    juce::Image mix = decode (BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize);
    juce::Image mix2x = decode (BinaryData::knob_mix2x_png, BinaryData::knob_mix2x_pngSize);
};

// What a picture looks like drawn the way the editor draws it onto a black canvas of the
// snapshot's size: into `target` (editor units) at `displayScale`, stretched. Like the snapshot,
// the canvas is a whole number of pixels, and the scale on each axis is what fits the editor to it.
juce::Image drawnAlone (const juce::Image& picture, juce::Rectangle<float> target, juce::Rectangle<int> editorBounds,
                        float displayScale, juce::Graphics::ResamplingQuality quality)
{
    const int w = juce::roundToInt ((float) editorBounds.getWidth() * displayScale);
    const int h = juce::roundToInt ((float) editorBounds.getHeight() * displayScale);
    juce::Image canvas (juce::Image::ARGB, w, h, true);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale ((float) w / (float) editorBounds.getWidth(),
                                                  (float) h / (float) editorBounds.getHeight()));
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (quality);
    g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
    return canvas;
}

// The snapshot's pixels that only the background covers: not under a child, not in the read-out
// band, not in the rounded corners. Compared pixel for pixel.
int worstBackgroundDifference (const juce::Image& shot, const juce::Image& expected, juce::Component& editor,
                               float displayScale)
{
    juce::RectangleList<int> foreground;
    for (auto* child : editor.getChildren())
        foreground.add ((child->getBounds().toFloat() * displayScale).getSmallestIntegerContainer().expanded (2));

    const int w = shot.getWidth(), h = shot.getHeight();
    const int readoutBandTop = (int) ((float) editor.getHeight() * 0.82f * displayScale);
    const int corner = (int) std::ceil (12.0f * displayScale);

    const juce::Image::BitmapData a (shot, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);

    int worst = 0;
    for (int y = 0; y < juce::jmin (h, readoutBandTop); ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            if (inCorner || foreground.containsPoint ({ x, y }))
                continue;
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            worst = std::max ({ worst, std::abs ((int) p.getRed() - (int) q.getRed()),
                                  std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()) });
        }
    return worst;
}

class EditorDensity : public ::testing::Test
{
protected:
    PreampAudioProcessor processor;
    Pictures pictures;

    std::unique_ptr<PreampAudioProcessorEditor> open (float interfaceScale)
    {
        setFromEditor (processor, ParameterIDs::scale, interfaceScale);
        return std::unique_ptr<PreampAudioProcessorEditor> (
            dynamic_cast<PreampAudioProcessorEditor*> (processor.createEditor()));
    }
};
} // namespace

// At display scale 2 and full size every unit of the panel is two by two pixels: the background
// is the 2x file itself, pixel for pixel. At display scale 1 it is the standard file, as it always
// was. In between, and at 65 %, the set follows display scale times interface scale.
TEST_F (EditorDensity, BackgroundComesFromTheSetTheScreenNeeds)
{
    struct Case
    {
        float interfaceScale, displayScale;
        bool dense;
    };
    const Case cases[] = {
        { 1.0f, 1.0f, false },  { 1.0f, 2.0f, true },  { 1.0f, 1.5f, true },  { 1.0f, 1.25f, true },
        { 0.65f, 1.0f, false }, { 0.65f, 1.5f, false }, { 0.65f, 2.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("interface ") + juce::String (c.interfaceScale) + ", display " + juce::String (c.displayScale));
        auto editor = open (c.interfaceScale);
        ASSERT_NE (editor, nullptr);

        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, c.displayScale);
        const auto target = editor->getLocalBounds().toFloat();
        const auto fromDense = drawnAlone (pictures.background2x, target, editor->getLocalBounds(), c.displayScale,
                                           juce::Graphics::highResamplingQuality);
        const auto fromStandard = drawnAlone (pictures.background, target, editor->getLocalBounds(), c.displayScale,
                                              juce::Graphics::mediumResamplingQuality);
        ASSERT_EQ (shot.getBounds(), fromDense.getBounds());

        EXPECT_EQ (worstBackgroundDifference (shot, c.dense ? fromDense : fromStandard, *editor, c.displayScale), 0);
        EXPECT_GT (worstBackgroundDifference (shot, c.dense ? fromStandard : fromDense, *editor, c.displayScale), 20);
    }
}

TEST_F (EditorDensity, AtDisplayScaleTwoTheBackgroundIsTheDenseFileItself)
{
    auto editor = open (1.0f);
    ASSERT_NE (editor, nullptr);
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    ASSERT_EQ (shot.getBounds(), pictures.background2x.getBounds());
    EXPECT_EQ (worstBackgroundDifference (shot, pictures.background2x, *editor, 2.0f), 0);

    const auto today = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (today.getBounds(), pictures.background.getBounds());
    EXPECT_EQ (worstBackgroundDifference (today, pictures.background, *editor, 1.0f), 0);
}

// The tube and the knobs come from the 2x set in the same places: what the tube button and the
// Mix knob show equals their dense pictures drawn into the areas the standard ones take.
TEST_F (EditorDensity, TubeAndKnobsComeFromTheDenseSetInTheirOwnPlaces)
{
    auto editor = open (1.0f);
    ASSERT_NE (editor, nullptr);
    constexpr float display = 2.0f;
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, display);

    auto* tube = dynamic_cast<juce::ImageButton*> (editor->getChildComponent (0));
    ASSERT_NE (tube, nullptr);
    ASSERT_TRUE (tube->getToggleState());

    // The standard picture's place in the 260 x 260 button: 260 x 253, centred.
    const auto tubeArea = juce::Rectangle<int> (244, 160 + 3, 260, 253);
    const auto shownTube = shot.getClippedImage ((tubeArea.toFloat() * display).toNearestInt());

    // Against the dense picture reduced into 520 x 506 pixels, and the standard one enlarged.
    const auto expectTube = [&] (const juce::Image& picture, juce::Graphics::ResamplingQuality quality) {
        auto full = drawnAlone (pictures.background2x, editor->getLocalBounds().toFloat(), editor->getLocalBounds(),
                                display, juce::Graphics::highResamplingQuality);
        juce::Graphics g (full);
        g.addTransform (juce::AffineTransform::scale (display));
        g.setImageResamplingQuality (quality);
        g.drawImage (picture, tubeArea.toFloat(), juce::RectanglePlacement::stretchToFit);
        return full.getClippedImage ((tubeArea.toFloat() * display).toNearestInt());
    };
    const auto fromDense = expectTube (pictures.tubeOn2x, juce::Graphics::highResamplingQuality);
    const auto fromStandard = expectTube (pictures.tubeOn, juce::Graphics::mediumResamplingQuality);
    EXPECT_LE (maxDifference (shownTube, fromDense, shownTube.getBounds()), 2);
    EXPECT_GT (maxDifference (shownTube, fromStandard, shownTube.getBounds()), 20);

    // The Mix knob at its default, pointing straight up: the dense knob is not the standard one enlarged.
    auto* mix = dynamic_cast<juce::Slider*> (editor->getChildComponent (2));
    ASSERT_NE (mix, nullptr);
    const auto knob = mix->createComponentSnapshot (mix->getLocalBounds(), true, display);
    EXPECT_EQ (knob.getWidth(), 268);

    const auto knobDrawn = [&] (const juce::Image& picture) {
        juce::Image canvas (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (display));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const float angle = mix->getRotaryParameters().startAngleRadians
                            + (float) mix->valueToProportionOfLength (mix->getValue())
                                  * (mix->getRotaryParameters().endAngleRadians - mix->getRotaryParameters().startAngleRadians);
        const auto toStandard = juce::AffineTransform::scale ((float) pictures.mix.getWidth() / (float) picture.getWidth(),
                                                              (float) pictures.mix.getHeight() / (float) picture.getHeight());
        g.drawImageTransformed (picture, toStandard.followedBy (juce::AffineTransform::rotation (angle, 67.0f, 67.5f)
                                                                  .scaled (134.0f / 134.0f, 134.0f / 135.0f)));
        return canvas;
    };
    EXPECT_LE (maxDifference (knob, knobDrawn (pictures.mix2x), knob.getBounds()), 0);
    EXPECT_GT (maxDifference (knob, knobDrawn (pictures.mix), knob.getBounds()), 20);
}
