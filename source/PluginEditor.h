#pragma once

#include <JuceHeader.h>

#include "ArtworkDensity.h"
#include "CustomLookAndFeel.h"
#include "PluginProcessor.h"

namespace EditorFonts
{
// "Arial" where the system has it; otherwise Liberation Sans, which has Arial's metrics, so the
// fitted texts keep their widths; otherwise the framework's default sans. Never a family that is
// not installed, which would render as missing-glyph boxes.
juce::String typefaceName();
juce::Font font (float height, bool bold);
} // namespace EditorFonts

// The credits dialog's content.
class AboutBox final : public juce::Component
{
public:
    AboutBox() = default;
    ~AboutBox() override;

    void paint (juce::Graphics&) override;

    // What the About button launches: a new box owned by the dialog.
    static void fillLaunchOptions (juce::DialogWindow::LaunchOptions&);

    static constexpr int width = 400, height = 220;
    static constexpr const char* title = "VarurIvazaz v1.0";
    static constexpr const char* credits = "Developed by Osric Vannet\n"
                                           "Graphic Design by Ferun Dolam\n"
                                           "\n"
                                           "https://www.tovren-audio.com";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};

class PreampAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit PreampAudioProcessorEditor (PreampAudioProcessor&);
    ~PreampAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void showScaleMenu();

    // The menu the Scale button opens: item 1 "%65", item 2 "%100".
    static juce::PopupMenu createScaleMenu();

    // The scale menu's result: 1 is 65 %, 2 is 100 %, anything else (0 when dismissed) keeps the
    // size shown. The parameter is written and the host told in every case.
    void scaleMenuItemChosen (int itemId);

    // The menu's result callback. It holds the editor weakly: a result that arrives after the
    // window was closed does nothing.
    std::function<void (int)> makeScaleMenuCallback();

    float getInterfaceScale() const noexcept { return uiScale; }

private:
    PreampAudioProcessor& audioProcessor;

    CustomLookAndFeel customLookAndFeel;
    DensePictureButtonLook tubeButtonLook;

    juce::ImageButton tubeButton { juce::String() };
    juce::Image tubeOnImage;
    juce::Image tubeOffImage;
    juce::Image backgroundImage;

    // The background drawn at twice the density, for screens with more physical pixels than the
    // panel has units (ArtworkDensity.h); the tube's twins live in its look.
    ArtworkDensity::LazyPicture backgroundImage2x;

    juce::Slider inputSlider;
    juce::Slider mixSlider;
    juce::Slider outputSlider;

    juce::TextButton aboutButton;
    juce::TextButton scaleButton;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;

    float uiScale = 0.65f;

    void setTubeImages (bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreampAudioProcessorEditor)
};
