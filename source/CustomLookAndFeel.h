#pragma once

#include <JuceHeader.h>

#include "ArtworkDensity.h"

// Paints the editor's rotary knobs from the knob pictures, turned about their centre by the
// slider's angle and stretched over the slider's area. The picture is chosen by the slider's
// component name ("Mix", "Input" or "Output"); any other slider gets the base look.
//
// On a screen with more than one physical pixel per unit of the artwork (ArtworkDensity.h) the
// knobs are drawn from the 2x pictures into the same place.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The editor's interface scale, which multiplies the host's display scale in the choice of set.
    void setInterfaceScale (float scale) noexcept { interfaceScale = scale; }

protected:
    // Protected so that a derived look can stand in other pictures, or none.
    juce::Image mixKnobImage;
    juce::Image inputKnobImage;
    juce::Image outputKnobImage;
    ArtworkDensity::LazyPicture mixKnobImage2x;
    ArtworkDensity::LazyPicture inputKnobImage2x;
    ArtworkDensity::LazyPicture outputKnobImage2x;

private:
    float interfaceScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
