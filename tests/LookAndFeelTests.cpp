/*
 * Tests that the custom look-and-feel draws knobs named exactly "Mix", "Input" or "Output" from
 * embedded pictures, and draws every other name exactly as the framework's V4 look-and-feel does.
 * Each test builds a rotary slider through KnobUnderTest or render and snapshots it. The snapshot
 * is then compared with a picture, with a render under the base look, or with the angle read from
 * the white pointer's pixels. The KnobPictures fixture loads the mix picture and one picture that
 * Input and Output share.
 */
#include "EditorTestSupport.h"

#include <BinaryData.h>

using namespace EditorTestSupport;

namespace
{
juce::Image knobPicture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// A knob like the editor's: rotary, no text box, framework angles unless told otherwise.
struct KnobUnderTest
{
    KnobUnderTest (juce::LookAndFeel& lf, const juce::String& name, int width, int height, double proportion)
    {
        slider.setName (name);
        slider.setLookAndFeel (&lf);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setValue (proportion, juce::dontSendNotification);
        slider.setSize (width, height);
    }

    // Detaches the look-and-feel while the slider still exists, so the slider is not left pointing
    // at a look-and-feel object it does not own.
    ~KnobUnderTest() { slider.setLookAndFeel (nullptr); }

    juce::Image render() { return snapshot (slider); }

    juce::Slider slider;
};

juce::Image render (juce::LookAndFeel& lf, const juce::String& name, int width, int height, double proportion,
                    float startAngle = -1.0f)
{
    KnobUnderTest knob (lf, name, width, height, proportion);
    // The default of -1 keeps the framework's rotary angles. Any start of zero or more sets a
    // half-turn range from that angle, so start 0 with proportion 0 draws the knob unrotated.
    if (startAngle >= 0.0f)
        knob.slider.setRotaryParameters (startAngle, startAngle + juce::MathConstants<float>::pi, true);
    return knob.render();
}

// The white pointer's direction, in degrees clockwise from 12 o'clock, from the pixels alone.
double pointerAngle (const juce::Image& image)
{
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    const double cx = image.getWidth() * 0.5, cy = image.getHeight() * 0.5;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Only bright, mostly opaque near-white pixels count as the pointer, so the coloured
            // knob body does not pull the centroid.
            if (p.getAlpha() > 200 && p.getRed() > 225 && p.getGreen() > 225 && p.getBlue() > 225)
            {
                // Each pixel is measured at its centre, relative to the image centre.
                sumX += x + 0.5 - cx;
                sumY += y + 0.5 - cy;
                ++count;
            }
        }

    // Fewer than 20 such pixels means no pointer was found. The NaN makes the caller's isnan
    // assertion fail instead of comparing a meaningless angle.
    if (count < 20)
        return std::nan ("");

    // Image y grows downward, so -sumY points up: a centroid straight above the centre gives 0
    // degrees, and one straight to the right gives atan2(x, 0) = 90.
    const double degrees = juce::radiansToDegrees (std::atan2 (sumX, -sumY));
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double angularDistance (double a, double b)
{
    // Wraps the gap to the shorter way round. For 350 and 10, fmod gives 340 and the result is
    // min(340, 20) = 20.
    const double d = std::fmod (std::abs (a - b), 360.0);
    return juce::jmin (d, 360.0 - d);
}

struct WithoutOutputPicture final : CustomLookAndFeel
{
    // Emptying only the output picture checks that the fallback is decided per knob.
    WithoutOutputPicture() { outputKnobImage = {}; }
};

class KnobPictures : public ::testing::Test
{
protected:
    CustomLookAndFeel custom;
    const juce::Image mix = knobPicture (BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize);
    const juce::Image small = knobPicture (BinaryData::knob_input_png, BinaryData::knob_input_pngSize);
};
} // namespace

TEST_F (KnobPictures, PicksThePictureByExactName)
{
    struct Case
    {
        const char* name;
        const juce::Image& picture;
    };
    // Input and Output are both expected to draw the input picture.
    const Case cases[] = { { "Mix", mix }, { "Input", small }, { "Output", small } };

    // Unrotated at its own size, the knob is exactly its picture.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shot = render (custom, c.name, c.picture.getWidth(), c.picture.getHeight(), 0.0, 0.0f);
        EXPECT_LE (maxDifference (shot, c.picture, shot.getBounds()), 2);
    }
}

TEST (KnobLookAndFeel, OtherNamesGetTheBaseKnob)
{
    CustomLookAndFeel custom;
    juce::LookAndFeel_V4 base;

    for (const char* name : { "mix", "MIX", "input", "OUTPUT", "", "Mix ", "Knob" })
    {
        SCOPED_TRACE (name);
        const auto ours = render (custom, name, 99, 110, 0.3);
        const auto reference = render (base, name, 99, 110, 0.3);
        EXPECT_EQ (maxDifference (ours, reference, ours.getBounds()), 0);
    }

    // ...while a named knob does not look like the base one.
    const auto named = render (custom, "Input", 99, 110, 0.3);
    // A difference above 100 shows the named knob really uses its picture rather than matching the
    // base look by chance.
    EXPECT_GT (maxDifference (named, render (base, "Input", 99, 110, 0.3), named.getBounds()), 100);
}

TEST (KnobLookAndFeel, MissingPictureFallsBackForThatKnobOnly)
{
    WithoutOutputPicture partial;
    CustomLookAndFeel full;
    juce::LookAndFeel_V4 base;

    const auto output = render (partial, "Output", 99, 110, 0.6);
    EXPECT_EQ (maxDifference (output, render (base, "Output", 99, 110, 0.6), output.getBounds()), 0);

    for (const char* name : { "Input", "Mix" })
    {
        SCOPED_TRACE (name);
        const auto shot = render (partial, name, 99, 110, 0.6);
        EXPECT_EQ (maxDifference (shot, render (full, name, 99, 110, 0.6), shot.getBounds()), 0);
    }
}

TEST (KnobLookAndFeel, PointerTurnsOverTheFrameworkAngles)
{
    CustomLookAndFeel custom;

    struct Case
    {
        const char* name;
        int width, height;
        double proportion, degrees;
    };
    // The expected degrees follow a 288-degree sweep starting at 216. Proportion 0.25 gives 216 +
    // 72 = 288, and 0.75 gives 216 + 216 - 360 = 72.
    const Case cases[] = {
        { "Mix", 134, 135, 0.0, 216.0 },   { "Mix", 134, 135, 0.5, 0.0 },   { "Mix", 134, 135, 1.0, 144.0 },
        { "Input", 99, 101, 0.0, 216.0 },  { "Input", 99, 101, 0.5, 0.0 },  { "Input", 99, 101, 1.0, 144.0 },
        { "Output", 99, 101, 0.25, 288.0 }, { "Mix", 134, 135, 0.75, 72.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.name << " at " << c.proportion);
        const double angle = pointerAngle (render (custom, c.name, c.width, c.height, c.proportion));
        ASSERT_FALSE (std::isnan (angle));
        EXPECT_LE (angularDistance (angle, c.degrees), 3.0) << angle;
    }
}

TEST_F (KnobPictures, PictureIsStretchedOverTheWholeArea)
{
    struct Case
    {
        const char* name;
        const juce::Image& picture;
        int width, height;
    };
    const Case cases[] = {
        { "Input", small, 64, 71 }, { "Mix", mix, 87, 87 }, { "Output", small, 99, 110 }, { "Mix", mix, 200, 120 },
    };

    const auto opaqueBounds = [] (const juce::Image& image) {
        return boundsOfPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getAlpha() > 128; }).toFloat();
    };

    // Unrotated, the knob's outline lands where the picture's own outline lands when the picture
    // is stretched along each axis to the area.
    for (auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.name << " " << c.width << "x" << c.height);
        // Each axis gets its own scale, so a non-square area such as Mix at 200x120 distorts the
        // picture, and each edge is checked against its own axis factor.
        const float sx = (float) c.width / (float) c.picture.getWidth(), sy = (float) c.height / (float) c.picture.getHeight();
        const auto own = opaqueBounds (c.picture);
        const auto drawn = opaqueBounds (render (custom, c.name, c.width, c.height, 0.0, 0.0f));

        // The 1.5-pixel tolerance allows for resampling and antialiasing at the stretched edges.
        EXPECT_NEAR (drawn.getX(), own.getX() * sx, 1.5f);
        EXPECT_NEAR (drawn.getY(), own.getY() * sy, 1.5f);
        EXPECT_NEAR (drawn.getRight(), own.getRight() * sx, 1.5f);
        EXPECT_NEAR (drawn.getBottom(), own.getBottom() * sy, 1.5f);
    }
}
