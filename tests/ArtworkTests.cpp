#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <BinaryData.h>

namespace
{
struct Resource
{
    const char* name;
    const char* data;
    int size;
    int width, height;
};

const Resource resources[] = {
    { "background", BinaryData::background_png, BinaryData::background_pngSize, 748, 716 },
    { "tube_off", BinaryData::tube_off_png, BinaryData::tube_off_pngSize, 270, 263 },
    { "tube_on", BinaryData::tube_on_png, BinaryData::tube_on_pngSize, 270, 263 },
    { "knob_mix", BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize, 134, 135 },
    { "knob_input", BinaryData::knob_input_png, BinaryData::knob_input_pngSize, 99, 101 },
    { "knob_output", BinaryData::knob_output_png, BinaryData::knob_output_pngSize, 99, 101 },
};

juce::Image decode (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

std::uint32_t bigEndian (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (std::uint32_t) b[0] << 24 | (std::uint32_t) b[1] << 16 | (std::uint32_t) b[2] << 8 | b[3];
}

// Alpha of every pixel whose centre lies farther than `radius` from the picture's centre.
int maxAlphaOutside (const juce::Image& image, float radius)
{
    int worst = 0;
    const float cx = (float) image.getWidth() * 0.5f, cy = (float) image.getHeight() * 0.5f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (juce::Point<float> ((float) x + 0.5f - cx, (float) y + 0.5f - cy).getDistanceFromOrigin() > radius)
                worst = juce::jmax (worst, (int) image.getPixelAt (x, y).getAlpha());
    return worst;
}

int minAlphaInside (const juce::Image& image, float radius)
{
    int least = 255;
    const float cx = (float) image.getWidth() * 0.5f, cy = (float) image.getHeight() * 0.5f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (juce::Point<float> ((float) x + 0.5f - cx, (float) y + 0.5f - cy).getDistanceFromOrigin() < radius)
                least = juce::jmin (least, (int) image.getPixelAt (x, y).getAlpha());
    return least;
}

bool isCaptionInk (juce::Colour p) { return p.getRed() < 0x70 && p.getGreen() < 0x70; }

int countPixels (const juce::Image& image, juce::Rectangle<int> area, bool (*test) (juce::Colour))
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST (Artwork, EachPictureIsAnRgbaPngOfItsSize)
{
    for (auto& r : resources)
    {
        SCOPED_TRACE (r.name);
        ASSERT_GT (r.size, 33);
        EXPECT_EQ (juce::String (r.data + 12, 4), "IHDR");
        EXPECT_EQ (bigEndian (r.data + 16), (std::uint32_t) r.width);
        EXPECT_EQ (bigEndian (r.data + 20), (std::uint32_t) r.height);
        EXPECT_EQ (r.data[24], 8);  // bits per channel
        EXPECT_EQ (r.data[25], 6);  // RGBA
        EXPECT_EQ (r.data[28], 0);  // not interlaced

        const auto image = decode (r.data, r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);
    }
}

TEST (Artwork, InputAndOutputKnobsAreTheSameFileTwice)
{
    ASSERT_EQ (BinaryData::knob_input_pngSize, BinaryData::knob_output_pngSize);
    EXPECT_NE (BinaryData::knob_input_png, BinaryData::knob_output_png);
    EXPECT_EQ (std::memcmp (BinaryData::knob_input_png, BinaryData::knob_output_png, (size_t) BinaryData::knob_input_pngSize), 0);
}

TEST (Artwork, BackgroundIsOpaqueButForItsRoundedCorners)
{
    const auto image = decode (BinaryData::background_png, BinaryData::background_pngSize);
    const int w = image.getWidth(), h = image.getHeight();
    constexpr int corner = 10;

    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { w - 1, 0 }, std::pair { 0, h - 1 }, std::pair { w - 1, h - 1 } })
        EXPECT_LT (image.getPixelAt (x, y).getAlpha(), 128) << x << "," << y;

    int translucent = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            if (! inCorner && image.getPixelAt (x, y).getAlpha() != 255)
                ++translucent;
        }
    EXPECT_EQ (translucent, 0);
}

TEST (Artwork, CaptionsSitAboveTheirControlsAndTheReadoutBandIsPlain)
{
    const auto image = decode (BinaryData::background_png, BinaryData::background_pngSize);

    struct Caption
    {
        const char* text;
        juce::Rectangle<int> area;
    };
    const Caption captions[] = {
        { "TUBE", { 350, 132, 48, 15 } },
        { "EQ", { 358, 442, 30, 16 } },
        { "INPUT", { 192, 542, 73, 15 } },
        { "OUTPUT", { 463, 541, 97, 17 } },
    };

    for (auto& c : captions)
    {
        SCOPED_TRACE (c.text);
        EXPECT_GT (countPixels (image, c.area, isCaptionInk), 30);
        // Nothing dark just outside the caption's ends: it is centred where it should be.
        EXPECT_EQ (countPixels (image, c.area.withX (c.area.getX() - 12).withWidth (10), isCaptionInk), 0);
        EXPECT_EQ (countPixels (image, c.area.withX (c.area.getRight() + 2).withWidth (10), isCaptionInk), 0);
    }

    EXPECT_EQ (countPixels (image, { 160, 672, 430, 44 }, isCaptionInk), 0);
}

TEST (Artwork, TubesAreRoundWithTheSameOutline)
{
    const auto off = decode (BinaryData::tube_off_png, BinaryData::tube_off_pngSize);
    const auto on = decode (BinaryData::tube_on_png, BinaryData::tube_on_pngSize);

    for (auto* image : { &off, &on })
    {
        EXPECT_EQ (maxAlphaOutside (*image, 132.0f), 0);
        EXPECT_EQ (minAlphaInside (*image, 128.0f), 255);
    }

    int outlineDifference = 0;
    for (int y = 0; y < on.getHeight(); ++y)
        for (int x = 0; x < on.getWidth(); ++x)
            outlineDifference = juce::jmax (outlineDifference, std::abs ((int) on.getPixelAt (x, y).getAlpha()
                                                                          - (int) off.getPixelAt (x, y).getAlpha()));
    EXPECT_EQ (outlineDifference, 0);

    // Lit, the middle of the tube glows orange; unlit it is a neutral grey.
    const auto litCentre = on.getPixelAt (135, 125), darkCentre = off.getPixelAt (135, 125);
    EXPECT_GT ((int) litCentre.getRed(), (int) litCentre.getBlue() + 80) << litCentre.toDisplayString (true);
    EXPECT_LT (std::abs ((int) darkCentre.getRed() - (int) darkCentre.getBlue()), 30) << darkCentre.toDisplayString (true);
}

TEST (Artwork, KnobsAreRoundWithTheirPointerAtTwelve)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        float radius, solidRadius; // transparent beyond the first, opaque within the second
    };
    const Case cases[] = {
        { "knob_mix", BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize, 66.0f, 55.0f },
        { "knob_input", BinaryData::knob_input_png, BinaryData::knob_input_pngSize, 48.0f, 45.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decode (c.data, c.size);
        EXPECT_EQ (maxAlphaOutside (image, c.radius), 0);
        EXPECT_EQ (minAlphaInside (image, c.solidRadius), 255);

        const auto pointer = [&] {
            juce::Rectangle<int> box;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    if (p.getAlpha() > 200 && p.getRed() > 225 && p.getGreen() > 225 && p.getBlue() > 225)
                        box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
                }
            return box;
        }();

        ASSERT_FALSE (pointer.isEmpty());
        EXPECT_NEAR ((float) pointer.getX() + (float) pointer.getWidth() * 0.5f, (float) image.getWidth() * 0.5f, 1.0f);
        EXPECT_LE (pointer.getWidth(), 6);
        EXPECT_LT (pointer.getBottom(), image.getHeight() / 2);
        EXPECT_GT (pointer.getHeight(), (int) (c.radius * 0.5f));
    }
}
