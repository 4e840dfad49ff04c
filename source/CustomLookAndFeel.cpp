/*
 * Draws the three knobs from embedded pictures picked by the slider's name, rotated to the
 * slider's position and stretched into its bounds. The standard pictures are decoded at
 * construction, and the dense ones only when the scale first calls for them. Any other slider, or
 * a knob whose picture failed to decode, gets the framework's rotary slider.
 */
#include "CustomLookAndFeel.h"

#include "ArtworkDensity.h"

#include <BinaryData.h>

namespace
{
// Goes through the image cache, so each picture is decoded once per process.
juce::Image decode (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
    : mixKnobImage (decode (BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize)),
      inputKnobImage (decode (BinaryData::knob_input_png, BinaryData::knob_input_pngSize)),
      outputKnobImage (decode (BinaryData::knob_output_png, BinaryData::knob_output_pngSize)),
      mixKnobImage2x (BinaryData::knob_mix2x_png, BinaryData::knob_mix2x_pngSize),
      inputKnobImage2x (BinaryData::knob_input2x_png, BinaryData::knob_input2x_pngSize),
      outputKnobImage2x (BinaryData::knob_output2x_png, BinaryData::knob_output2x_pngSize)
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& name = slider.getName();
    const juce::Image* image = nullptr;
    ArtworkDensity::LazyPicture* dense = nullptr;

    if (name == "Mix")
    {
        image = &mixKnobImage;
        dense = &mixKnobImage2x;
    }
    else if (name == "Input")
    {
        image = &inputKnobImage;
        dense = &inputKnobImage2x;
    }
    else if (name == "Output")
    {
        image = &outputKnobImage;
        dense = &outputKnobImage2x;
    }

    // dense is set exactly when image is, so past this point it is never null.
    if (image == nullptr || image->isNull())
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // The pictures show the pointer at 12 o'clock, so the angle measured clockwise from there is
    // the rotation itself. Scaling after the rotation stretches along the screen's axes. All of it
    // is in the standard picture's pixels; a dense picture is first brought to those.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const float imageWidth = (float) image->getWidth();
    const float imageHeight = (float) image->getHeight();

    // The picture is rotated about its centre, scaled to the slider's size, then moved to the
    // slider's origin. For example, a 100-pixel picture in an 80-pixel slider at (10, 20) has its
    // centre (50, 50) scaled to (40, 40) and moved to (50, 60).
    const auto transform = juce::AffineTransform::rotation (angle, imageWidth * 0.5f, imageHeight * 0.5f)
                               .scaled ((float) width / imageWidth, (float) height / imageHeight)
                               .translated ((float) x, (float) y);

    const auto& picture = ArtworkDensity::choose (*image, *dense, ArtworkDensity::wantsDensePictures (g, interfaceScale));

    // The pictures are equal when the standard set was chosen, either because dense is not wanted
    // or because the twin did not decode; it is then drawn at the default quality.
    if (picture == *image)
    {
        g.drawImageTransformed (*image, transform, false);
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The dense picture is first scaled into standard pixel units, e.g. halved for a twin twice
    // the size, so the same transform places it.
    g.drawImageTransformed (picture, ArtworkDensity::toStandardUnits (picture, *image).followedBy (transform), false);
}
