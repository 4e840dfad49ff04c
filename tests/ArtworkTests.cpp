/*
 * Decodes each embedded PNG with JUCE's image cache and checks it against fixed expectations: the
 * IHDR header fields and decoded size, the alpha shape of each picture (rounded panel corners,
 * round tubes and knobs), where the dark caption ink falls, and that the 2x set reduced by block
 * averaging matches the standard set. The `resources` and `sets` tables drive the loops. Pixel
 * helpers measure alpha by radius from the picture's centre, count pixels that pass a colour test
 * in a rectangle, and average premultiplied channels over blocks. Geometry is written in standard
 * units and multiplied by each set's density.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <BinaryData.h>

namespace
{
// One embedded picture and the pixel size its header and its decoded image must both report;
// `name` only labels failures.
struct Resource
{
    const char* name;
    const char* data;
    int size;
    int width, height;
};

// Both densities of every picture; each 2x entry's width and height are exactly double its
// standard entry's, for example 748 x 716 against 1496 x 1432.
const Resource resources[] = {
    { "background", BinaryData::background_png, BinaryData::background_pngSize, 748, 716 },
    { "tube_off", BinaryData::tube_off_png, BinaryData::tube_off_pngSize, 270, 263 },
    { "tube_on", BinaryData::tube_on_png, BinaryData::tube_on_pngSize, 270, 263 },
    { "knob_mix", BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize, 134, 135 },
    { "knob_input", BinaryData::knob_input_png, BinaryData::knob_input_pngSize, 99, 101 },
    { "knob_output", BinaryData::knob_output_png, BinaryData::knob_output_pngSize, 99, 101 },
    { "background@2x", BinaryData::background2x_png, BinaryData::background2x_pngSize, 1496, 1432 },
    { "tube_off@2x", BinaryData::tube_off2x_png, BinaryData::tube_off2x_pngSize, 540, 526 },
    { "tube_on@2x", BinaryData::tube_on2x_png, BinaryData::tube_on2x_pngSize, 540, 526 },
    { "knob_mix@2x", BinaryData::knob_mix2x_png, BinaryData::knob_mix2x_pngSize, 268, 270 },
    { "knob_input@2x", BinaryData::knob_input2x_png, BinaryData::knob_input2x_pngSize, 198, 202 },
    { "knob_output@2x", BinaryData::knob_output2x_png, BinaryData::knob_output2x_pngSize, 198, 202 },
};

// The two sets: the standard pictures, and the same drawn at twice the density. Every geometric
// check below holds for both, its coordinates multiplied by the density.
struct Set
{
    // Either 1 or 2; the tests multiply coordinates by it, and pixel counts by its square.
    int density;
    const char *background, *tubeOff, *tubeOn;
    int backgroundSize, tubeOffSize, tubeOnSize;
};

const Set sets[] = {
    { 1, BinaryData::background_png, BinaryData::tube_off_png, BinaryData::tube_on_png,
      BinaryData::background_pngSize, BinaryData::tube_off_pngSize, BinaryData::tube_on_pngSize },
    { 2, BinaryData::background2x_png, BinaryData::tube_off2x_png, BinaryData::tube_on2x_png,
      BinaryData::background2x_pngSize, BinaryData::tube_off2x_pngSize, BinaryData::tube_on2x_pngSize },
};

// A picture that fails to decode comes back as an invalid image, which the header test asserts
// against.
juce::Image decode (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

std::uint32_t bigEndian (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    // Reads four bytes as an unsigned big-endian 32-bit value, the byte order PNG uses for IHDR
    // width and height; for example 00 00 02 EC gives 748. Going through unsigned char keeps bytes
    // of 0x80 and above from sign-extending.
    return (std::uint32_t) b[0] << 24 | (std::uint32_t) b[1] << 16 | (std::uint32_t) b[2] << 8 | b[3];
}

// Alpha of every pixel whose centre lies farther than `radius` from the picture's centre.
int maxAlphaOutside (const juce::Image& image, float radius)
{
    // Starting at 0 means a picture with no pixel beyond the radius reports 0, which counts as a
    // pass.
    int worst = 0;
    // Pixel centres sit at x + 0.5, so in a 270-wide tube (cx = 135) the first column's centre is
    // 134.5 from the middle.
    const float cx = (float) image.getWidth() * 0.5f, cy = (float) image.getHeight() * 0.5f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (juce::Point<float> ((float) x + 0.5f - cx, (float) y + 0.5f - cy).getDistanceFromOrigin() > radius)
                worst = juce::jmax (worst, (int) image.getPixelAt (x, y).getAlpha());
    return worst;
}

// Lowest alpha among pixels whose centre is strictly within `radius`; it starts at 255, so a
// radius that contains no pixel centre reports fully opaque.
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

// Dark ink is any pixel with red and green both below 0x70; blue is not tested.
bool isCaptionInk (juce::Colour p) { return p.getRed() < 0x70 && p.getGreen() < 0x70; }

// Counts the pixels in `area` that pass `test`; the right and bottom edges are exclusive.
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
        // 33 bytes cover the 8-byte signature, the 4-byte chunk length, the "IHDR" tag, its 13
        // data bytes and the 4-byte CRC, so every offset read below is in range.
        ASSERT_GT (r.size, 33);
        // The first chunk's type follows the signature and the length; width and height follow at
        // 16 and 20, then bit depth, colour type, compression, filter and interlace at 24 to 28.
        EXPECT_EQ (juce::String (r.data + 12, 4), "IHDR");
        EXPECT_EQ (bigEndian (r.data + 16), (std::uint32_t) r.width);
        EXPECT_EQ (bigEndian (r.data + 20), (std::uint32_t) r.height);
        EXPECT_EQ (r.data[24], 8);  // bits per channel
        EXPECT_EQ (r.data[25], 6);  // RGBA
        EXPECT_EQ (r.data[28], 0);  // not interlaced

        // The decoder must agree with the header, and with the table.
        const auto image = decode (r.data, r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);
    }
}

TEST (Artwork, InputAndOutputKnobsAreTheSameFileTwice)
{
    // The sizes are asserted equal first so that memcmp reads no further than either copy.
    ASSERT_EQ (BinaryData::knob_input_pngSize, BinaryData::knob_output_pngSize);
    // The pointers must differ, so these are two separate embedded copies with identical bytes.
    EXPECT_NE (BinaryData::knob_input_png, BinaryData::knob_output_png);
    EXPECT_EQ (std::memcmp (BinaryData::knob_input_png, BinaryData::knob_output_png, (size_t) BinaryData::knob_input_pngSize), 0);

    ASSERT_EQ (BinaryData::knob_input2x_pngSize, BinaryData::knob_output2x_pngSize);
    EXPECT_NE (BinaryData::knob_input2x_png, BinaryData::knob_output2x_png);
    EXPECT_EQ (std::memcmp (BinaryData::knob_input2x_png, BinaryData::knob_output2x_png, (size_t) BinaryData::knob_input2x_pngSize), 0);
}

TEST (Artwork, BackgroundIsOpaqueButForItsRoundedCorners)
{
    for (const auto& set : sets)
    {
        SCOPED_TRACE (set.density);
        const auto image = decode (set.background, set.backgroundSize);
        const int w = image.getWidth(), h = image.getHeight();
        // The exempt corner squares are 10 units: 10 pixels at 1x, 20 at 2x.
        const int corner = 10 * set.density;

        // Each extreme corner pixel must be mostly transparent, so the rounding is really drawn.
        for (auto [x, y] : { std::pair { 0, 0 }, std::pair { w - 1, 0 }, std::pair { 0, h - 1 }, std::pair { w - 1, h - 1 } })
            EXPECT_LT (image.getPixelAt (x, y).getAlpha(), 128) << x << "," << y;

        int translucent = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // A pixel is exempt only when both x and y fall in a corner band; along the edges
                // away from the corners every pixel must be fully opaque.
                const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
                if (! inCorner && image.getPixelAt (x, y).getAlpha() != 255)
                    ++translucent;
            }
        EXPECT_EQ (translucent, 0);
    }
}

TEST (Artwork, CaptionsSitAboveTheirControlsAndTheReadoutBandIsPlain)
{
    for (const auto& set : sets)
    {
        SCOPED_TRACE (set.density);
        const auto image = decode (set.background, set.backgroundSize);
        const int d = set.density;

        struct Caption
        {
            const char* text;
            juce::Rectangle<int> area;
        };
        // Areas are in standard units; multiplying the rectangle by d scales both its position and
        // its size, so "TUBE" at 2x becomes 700, 264, 96 x 30.
        const Caption captions[] = {
            { "TUBE", { 350, 132, 48, 15 } },
            { "EQ", { 358, 442, 30, 16 } },
            { "INPUT", { 192, 542, 73, 15 } },
            { "OUTPUT", { 463, 541, 97, 17 } },
        };

        for (auto& c : captions)
        {
            SCOPED_TRACE (c.text);
            const auto area = c.area * d;
            // The ink floor scales with area: more than 30 pixels at 1x, more than 120 at 2x.
            EXPECT_GT (countPixels (image, area, isCaptionInk), 30 * d * d);
            // Nothing dark just outside the caption's ends: it is centred where it should be.
            EXPECT_EQ (countPixels (image, area.withX (area.getX() - 12 * d).withWidth (10 * d), isCaptionInk), 0);
            // Mirrors the left probe: a strip 10d wide that starts 2d past the caption's right
            // edge.
            EXPECT_EQ (countPixels (image, area.withX (area.getRight() + 2 * d).withWidth (10 * d), isCaptionInk), 0);
        }

        // The panel's outer bevel runs along its last unit; drawn at 2x its dark line fills the
        // last pixel row, which is the edge, not the band.
        EXPECT_EQ (countPixels (image, (juce::Rectangle<int> (160, 672, 430, 44) * d).withTrimmedBottom (d - 1), isCaptionInk), 0);
    }
}

TEST (Artwork, TubesAreRoundWithTheSameOutline)
{
    for (const auto& set : sets)
    {
        SCOPED_TRACE (set.density);
        const auto off = decode (set.tubeOff, set.tubeOffSize);
        const auto on = decode (set.tubeOn, set.tubeOnSize);
        const int d = set.density;

        for (auto* image : { &off, &on })
        {
            // A ring between 128 and 132 units is left for antialiasing; outside it the picture is
            // clear, inside it fully opaque.
            EXPECT_EQ (maxAlphaOutside (*image, 132.0f * (float) d), 0);
            EXPECT_EQ (minAlphaInside (*image, 128.0f * (float) d), 255);
        }

        // Compared pixel for pixel, which relies on both tube pictures having the same size (270 x
        // 263 at 1x), as the header test checks.
        int outlineDifference = 0;
        for (int y = 0; y < on.getHeight(); ++y)
            for (int x = 0; x < on.getWidth(); ++x)
                outlineDifference = juce::jmax (outlineDifference, std::abs ((int) on.getPixelAt (x, y).getAlpha()
                                                                              - (int) off.getPixelAt (x, y).getAlpha()));
        EXPECT_EQ (outlineDifference, 0);

        // Lit, the middle of the tube glows orange; unlit it is a neutral grey.
        const auto litCentre = on.getPixelAt (135 * d, 125 * d), darkCentre = off.getPixelAt (135 * d, 125 * d);
        // Lit, red must exceed blue by more than 80 steps.
        EXPECT_GT ((int) litCentre.getRed(), (int) litCentre.getBlue() + 80) << litCentre.toDisplayString (true);
        // Unlit, red and blue must lie within 30 steps of each other.
        EXPECT_LT (std::abs ((int) darkCentre.getRed() - (int) darkCentre.getBlue()), 30) << darkCentre.toDisplayString (true);
    }
}

TEST (Artwork, KnobsAreRoundWithTheirPointerAtTwelve)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        float radius, solidRadius; // transparent beyond the first, opaque within the second
        int density;
    };
    // knob_output is left out because it is byte-identical to knob_input, as checked above.
    const Case cases[] = {
        { "knob_mix", BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize, 66.0f, 55.0f, 1 },
        { "knob_input", BinaryData::knob_input_png, BinaryData::knob_input_pngSize, 48.0f, 45.0f, 1 },
        { "knob_mix@2x", BinaryData::knob_mix2x_png, BinaryData::knob_mix2x_pngSize, 66.0f, 55.0f, 2 },
        { "knob_input@2x", BinaryData::knob_input2x_png, BinaryData::knob_input2x_pngSize, 48.0f, 45.0f, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decode (c.data, c.size);
        const float d = (float) c.density;
        EXPECT_EQ (maxAlphaOutside (image, c.radius * d), 0);
        EXPECT_EQ (minAlphaInside (image, c.solidRadius * d), 255);

        const auto pointer = [&] {
            // Bounding box of nearly opaque, near-white pixels (alpha above 200, each colour above
            // 225); the first match seeds the box and later ones widen it.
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

        // With no such pixel the box stays empty, and the geometry checks below are skipped.
        ASSERT_FALSE (pointer.isEmpty());
        // The box's horizontal centre must be within one pixel of the picture's centre, and the
        // bottom check keeps it in the upper half: the pointer stands at twelve.
        EXPECT_NEAR ((float) pointer.getX() + (float) pointer.getWidth() * 0.5f, (float) image.getWidth() * 0.5f, 1.0f);
        // At most 6 pixels wide per density step, so a thin line rather than a patch.
        EXPECT_LE (pointer.getWidth(), 6 * c.density);
        EXPECT_LT (pointer.getBottom(), image.getHeight() / 2);
        // Longer than half the transparent radius: for knob_mix at 1x, more than 33 pixels.
        EXPECT_GT (pointer.getHeight(), (int) (c.radius * 0.5f * d));
    }
}

namespace
{
// Premultiplied channel means over blocks of `block` x `block` pixels.
std::vector<double> blockMeans (const juce::Image& image, int block)
{
    // Integer division drops partial blocks at the right and bottom: the background gives 748 / 8
    // = 93 columns at 1x and 1496 / 16 = 93 at 2x, so both grids match.
    const int columns = image.getWidth() / block, rows = image.getHeight() / block;
    std::vector<double> means ((size_t) (columns * rows * 4), 0.0);
    // Premultiplied channels make a transparent pixel add zero whatever its colour, so invisible
    // colour differences do not count.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < rows * block; ++y)
        for (int x = 0; x < columns * block; ++x)
        {
            const auto p = pixels.getPixelColour (x, y).getPixelARGB();
            // Four sums per block, with blocks laid out row by row.
            auto* m = &means[(size_t) (((y / block) * columns + x / block) * 4)];
            m[0] += p.getRed();
            m[1] += p.getGreen();
            m[2] += p.getBlue();
            m[3] += p.getAlpha();
        }

    // Dividing by the block's area puts a 16 x 16 dense block and an 8 x 8 standard block on the
    // same scale.
    for (auto& m : means)
        m /= (double) (block * block);
    return means;
}
} // namespace

// The dense set is the standard set drawn finer, not another picture: reduced to the standard
// size it is the standard picture, within what antialiasing at the two resolutions gives. The
// panel's brushed metal is noise drawn afresh at each density, so it is compared over 8 x 8
// blocks of the standard picture, where the noise averages out but every caption, edge and knob
// well still shows.
TEST (Artwork, DenseSetReducedIsTheStandardSet)
{
    struct Case
    {
        const char* name;
        const char *standard, *dense;
        int standardSize, denseSize;
        int block;                 // in standard pixels
        double worstMean, worstBlock; // over all blocks and channels, in 8-bit steps
    };
    // With a block of 1, each standard pixel is compared with the mean of its 2 x 2 dense pixels.
    const Case cases[] = {
        { "background", BinaryData::background_png, BinaryData::background2x_png, BinaryData::background_pngSize,
          BinaryData::background2x_pngSize, 8, 3.0, 26.0 },
        { "tube_off", BinaryData::tube_off_png, BinaryData::tube_off2x_png, BinaryData::tube_off_pngSize,
          BinaryData::tube_off2x_pngSize, 1, 1.0, 40.0 },
        { "tube_on", BinaryData::tube_on_png, BinaryData::tube_on2x_png, BinaryData::tube_on_pngSize,
          BinaryData::tube_on2x_pngSize, 1, 1.0, 40.0 },
        { "knob_mix", BinaryData::knob_mix_png, BinaryData::knob_mix2x_png, BinaryData::knob_mix_pngSize,
          BinaryData::knob_mix2x_pngSize, 1, 1.0, 40.0 },
        { "knob_input", BinaryData::knob_input_png, BinaryData::knob_input2x_png, BinaryData::knob_input_pngSize,
          BinaryData::knob_input2x_pngSize, 1, 1.0, 40.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto standard = blockMeans (decode (c.standard, c.standardSize), c.block);
        const auto dense = blockMeans (decode (c.dense, c.denseSize), c.block * 2);
        // The grids match only when the dense picture is exactly twice the standard one, after
        // truncation.
        ASSERT_EQ (standard.size(), dense.size());

        double sum = 0.0, worst = 0.0;
        for (size_t i = 0; i < standard.size(); ++i)
        {
            // Differences are taken per block and per channel; their mean and their maximum must
            // each stay under the case's limits.
            const double d = std::abs (standard[i] - dense[i]);
            sum += d;
            worst = juce::jmax (worst, d);
        }
        EXPECT_LT (sum / (double) standard.size(), c.worstMean);
        EXPECT_LT (worst, c.worstBlock);
    }
}
