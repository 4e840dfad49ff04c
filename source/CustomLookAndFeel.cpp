#include "CustomLookAndFeel.h"

#include <BinaryData.h>

CustomLookAndFeel::CustomLookAndFeel()
    : mixKnobImage (juce::ImageCache::getFromMemory (BinaryData::knob_mix_png, BinaryData::knob_mix_pngSize)),
      inputKnobImage (juce::ImageCache::getFromMemory (BinaryData::knob_input_png, BinaryData::knob_input_pngSize)),
      outputKnobImage (juce::ImageCache::getFromMemory (BinaryData::knob_output_png, BinaryData::knob_output_pngSize))
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& name = slider.getName();
    const juce::Image* image = nullptr;

    if (name == "Mix")
        image = &mixKnobImage;
    else if (name == "Input")
        image = &inputKnobImage;
    else if (name == "Output")
        image = &outputKnobImage;

    if (image == nullptr || image->isNull())
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // The pictures show the pointer at 12 o'clock, so the angle measured clockwise from there is
    // the rotation itself. Scaling after the rotation stretches along the screen's axes.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const float imageWidth = (float) image->getWidth();
    const float imageHeight = (float) image->getHeight();

    const auto transform = juce::AffineTransform::rotation (angle, imageWidth * 0.5f, imageHeight * 0.5f)
                               .scaled ((float) width / imageWidth, (float) height / imageHeight)
                               .translated ((float) x, (float) y);

    g.drawImageTransformed (*image, transform, false);
}
