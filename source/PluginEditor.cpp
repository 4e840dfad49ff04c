/*
 * The plug-in's editor panel: it places the tube switch, three rotary knobs and the About and
 * Scale buttons on an artwork-sized layout multiplied by the interface scale, then paints the
 * background and the numeric read-outs. The constructor reads the stored scale from the parameter
 * tree, loads the pictures and wires each control to the processor. The knobs go through slider
 * attachments, while the tube switch writes its boolean parameter directly. Choosing a scale
 * writes the scale parameter, resizes and lays the panel out again. The destructor detaches the
 * looks before the members are destroyed.
 */
#include "PluginEditor.h"

#include <BinaryData.h>

namespace
{
// The panel is laid out at the artwork's full size; the interface scale multiplies every
// coordinate in single precision and truncates toward zero.
constexpr int baseWidth = 748, baseHeight = 716;

// Truncates rather than rounds, e.g. 748 * 0.65 gives 486.2, so 486, and 716 * 0.65 gives 465.4,
// so 465.
int scaled (int base, float scale) { return (int) ((float) base * scale); }

// A child's rectangle in full-size artwork units, before the interface scale is applied.
struct ChildBounds
{
    int x, y, width, height;
};

constexpr ChildBounds tubeBounds { 244, 160, 260, 260 };
constexpr ChildBounds inputBounds { 176, 568, 99, 110 };
constexpr ChildBounds mixBounds { 307, 460, 134, 134 };
constexpr ChildBounds outputBounds { 466, 568, 99, 110 };
constexpr ChildBounds aboutBounds { 624, 10, 100, 30 };
constexpr ChildBounds scaleBounds { 30, 10, 80, 30 };

// Read-outs sit in the plain band under the knobs. At 65 % their rows move up a little so the
// text stays inside the smaller window.
constexpr int readoutHeight = 30;
// At 65 % the small-knob row lands at 436 (671 * 0.65) instead of 443 (683 * 0.65), and the mix
// row at 384 instead of 389. The read-out height of 30 is not scaled.
constexpr int smallKnobReadoutRow = 683, smallKnobReadoutRowAt65 = 671;
constexpr int mixReadoutRow = 599, mixReadoutRowAt65 = 592;
constexpr float readoutFontHeight = 24.0f;
constexpr float smallScale = 0.65f, fullScale = 1.0f;

// Ids start at 1 because a dismissed popup menu reports 0.
enum ScaleMenuItem
{
    scaleItem65 = 1,
    scaleItem100 = 2
};

// Each of the four values is scaled and truncated on its own. For the mix knob at 0.65, x becomes
// 199 and width becomes 87.
void setScaledBounds (juce::Component& child, const ChildBounds& b, float scale)
{
    child.setBounds (scaled (b.x, scale), scaled (b.y, scale), scaled (b.width, scale), scaled (b.height, scale));
}
} // namespace

//==============================================================================
namespace EditorFonts
{
juce::String typefaceName()
{
    // The function-local static runs the installed-font search once, on the first call, and every
    // later call reuses the chosen name.
    static const juce::String name = [] {
        const auto installed = juce::Font::findAllTypefaceNames();

        for (const char* candidate : { "Arial", "Liberation Sans" })
            if (installed.contains (candidate))
                return juce::String (candidate);

        return juce::Font::getDefaultSansSerifFontName();
    }();
    return name;
}

juce::Font font (float height, bool bold)
{
    return juce::Font (juce::FontOptions (typefaceName(), height, bold ? juce::Font::bold : juce::Font::plain));
}
} // namespace EditorFonts

//==============================================================================
AboutBox::~AboutBox() = default;

void AboutBox::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.fillAll (juce::Colour (0xff1e1e1e));

    // The title fills the top 40 rows. The credits get a box inset 40 on each side, 60 at the top
    // and 60 at the bottom, and jmax keeps that box from going negative in a small window.
    g.setFont (EditorFonts::font (20.0f, true));
    g.setColour (juce::Colours::white);
    g.drawFittedText (title, 0, 0, w, juce::jmin (40, h), juce::Justification::centred, 1);

    g.setFont (EditorFonts::font (20.0f, false));
    g.setColour (juce::Colours::lightgrey);
    g.drawFittedText (credits, 40, 60, juce::jmax (0, w - 80), juce::jmax (0, h - 120), juce::Justification::centred, 3);
}

void AboutBox::fillLaunchOptions (juce::DialogWindow::LaunchOptions& options)
{
    options.dialogTitle = "About";
    options.dialogBackgroundColour = juce::Colours::black;

    auto box = std::make_unique<AboutBox>();
    box->setSize (width, height);
    // Ownership passes to the options, so the dialog deletes the box when it closes.
    options.content.setOwned (box.release());

    // With no component to centre around, the dialog is centred on the screen instead of over the
    // editor.
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
}

//==============================================================================
PreampAudioProcessorEditor::PreampAudioProcessorEditor (PreampAudioProcessor& p)
    : AudioProcessorEditor (&p),
      audioProcessor (p),
      backgroundImage2x (BinaryData::background2x_png, BinaryData::background2x_pngSize)
{
    // The raw value is the real scale, 0.65 or 1.0, not the normalised 0..1 value.
    uiScale = audioProcessor.apvts.getRawParameterValue (ParameterIDs::scale)->load();

    setResizable (false, false);
    // setSize triggers resized(), which lays the children out and tells both looks the scale.
    setSize (scaled (baseWidth, uiScale), scaled (baseHeight, uiScale));

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
    tubeOnImage = juce::ImageCache::getFromMemory (BinaryData::tube_on_png, BinaryData::tube_on_pngSize);
    tubeOffImage = juce::ImageCache::getFromMemory (BinaryData::tube_off_png, BinaryData::tube_off_pngSize);
    // The tube button keeps the standard pictures (they set its proportions); the look-and-feel
    // draws their dense twins in their place where the screen wants them.
    tubeButtonLook.addDenseTwin (tubeOnImage, BinaryData::tube_on2x_png, BinaryData::tube_on2x_pngSize);
    tubeButtonLook.addDenseTwin (tubeOffImage, BinaryData::tube_off2x_png, BinaryData::tube_off2x_pngSize);
    tubeButton.setLookAndFeel (&tubeButtonLook);

    addAndMakeVisible (tubeButton);
    tubeButton.setClickingTogglesState (true);
    const auto* enabled = audioProcessor.preampEnabledParameter;
    // If the boolean parameter was not found, the switch starts off and later clicks write
    // nothing.
    tubeButton.setToggleState (enabled != nullptr && enabled->get(), juce::dontSendNotification);
    // Sets the pictures to match the stored state before the first paint.
    setTubeImages (tubeButton.getToggleState());

    // A click has already flipped the toggle when this runs. The switch is written without a
    // change gesture: it is a single jump, not a drag.
    tubeButton.onClick = [this] {
        const bool on = tubeButton.getToggleState();

        if (auto* parameter = audioProcessor.preampEnabledParameter)
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);

        setTubeImages (on);
        repaint();
    };

    for (auto [slider, name] : { std::pair { &inputSlider, "Input" }, std::pair { &mixSlider, "Mix" },
                                 std::pair { &outputSlider, "Output" } })
    {
        // CustomLookAndFeel picks each knob picture by this name, so these strings must stay
        // "Input", "Mix" and "Output".
        slider->setName (name);
        slider->setLookAndFeel (&customLookAndFeel);
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*slider);
        // The read-outs are painted by the editor, not the sliders, so a knob change repaints the
        // whole panel.
        slider->onValueChange = [this] { repaint(); };
    }

    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // Each attachment gives its slider the parameter's range and current value. The attachments
    // are declared after the sliders, so they are destroyed first.
    inputAttachment = std::make_unique<Attachment> (audioProcessor.apvts, ParameterIDs::input, inputSlider);
    mixAttachment = std::make_unique<Attachment> (audioProcessor.apvts, ParameterIDs::mix, mixSlider);
    outputAttachment = std::make_unique<Attachment> (audioProcessor.apvts, ParameterIDs::output, outputSlider);

    aboutButton.setButtonText ("About");
    addAndMakeVisible (aboutButton);
    // Captures nothing, so the dialog outlives the editor without holding onto it.
    aboutButton.onClick = [] {
        juce::DialogWindow::LaunchOptions options;
        AboutBox::fillLaunchOptions (options);
        options.launchAsync();
    };

    scaleButton.setButtonText ("Scale");
    addAndMakeVisible (scaleButton);
    scaleButton.onClick = [this] { showScaleMenu(); };
}

PreampAudioProcessorEditor::~PreampAudioProcessorEditor()
{
    // The sliders and the tube must not point at the look-and-feel while the members are torn down.
    tubeButton.setLookAndFeel (nullptr);
    inputSlider.setLookAndFeel (nullptr);
    mixSlider.setLookAndFeel (nullptr);
    outputSlider.setLookAndFeel (nullptr);
}

void PreampAudioProcessorEditor::setTubeImages (bool on)
{
    // The same picture is used for the normal, hover and pressed states, so only the on/off state
    // changes the look. The images rescale to the button with their proportions kept.
    const auto& image = on ? tubeOnImage : tubeOffImage;
    const auto clear = juce::Colours::transparentBlack;

    // Alpha threshold 0: the whole button rectangle takes clicks, not only the opaque bezel.
    tubeButton.setImages (false, true, true,
                          image, 1.0f, clear,
                          image, 1.0f, clear,
                          image, 1.0f, clear,
                          0.0f);
}

//==============================================================================
void PreampAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Black shows wherever the background picture is missing or fails to load.
    g.fillAll (juce::Colours::black);

    if (backgroundImage.isValid())
    {
        const auto& picture = ArtworkDensity::choose (backgroundImage, backgroundImage2x,
                                                      ArtworkDensity::wantsDensePictures (g, uiScale));
        // The saved state restores the resampling quality before the read-outs are drawn.
        juce::Graphics::ScopedSaveState state (g);
        // High-quality resampling is used only when the 2x picture has been chosen.
        if (picture != backgroundImage)
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    g.setFont (EditorFonts::font (readoutFontHeight * uiScale, true));
    g.setColour (juce::Colour::fromString ("#FF5b5b5b"));

    auto& parameters = audioProcessor.apvts;
    const float input = parameters.getRawParameterValue (ParameterIDs::input)->load();
    const float mix = parameters.getRawParameterValue (ParameterIDs::mix)->load();
    const float output = parameters.getRawParameterValue (ParameterIDs::output)->load();

    // An exact comparison works because uiScale only ever takes 0.65 or 1.0, from these constants
    // or from the scale parameter's two-step range.
    const bool small = juce::exactlyEqual (uiScale, smallScale);
    const int smallKnobRow = small ? smallKnobReadoutRowAt65 : smallKnobReadoutRow;
    const int mixRow = small ? mixReadoutRowAt65 : mixReadoutRow;

    // Each read-out is centred under its knob's scaled x and width. Only the 30-unit height is
    // left unscaled.
    const auto drawReadout = [&] (const juce::String& text, const ChildBounds& knob, int row) {
        g.drawFittedText (text, scaled (knob.x, uiScale), scaled (row, uiScale), scaled (knob.width, uiScale),
                          readoutHeight, juce::Justification::centred, 1);
    };

    // The signs follow the gains' directions: input raises the level, output lowers it.
    drawReadout ("+" + juce::String ((int) input), inputBounds, smallKnobRow);
    // The mix value is shown with two decimals, e.g. 1.3 appears as "1.30".
    drawReadout (juce::String (mix, 2), mixBounds, mixRow);
    drawReadout ("-" + juce::String ((int) output), outputBounds, smallKnobRow);
}

void PreampAudioProcessorEditor::resized()
{
    // Any other size requested from outside is forced back to the scaled artwork size.
    setSize (scaled (baseWidth, uiScale), scaled (baseHeight, uiScale));
    // Both looks receive the scale, which they multiply with the display scale when deciding
    // whether to use the 2x pictures.
    customLookAndFeel.setInterfaceScale (uiScale);
    tubeButtonLook.setInterfaceScale (uiScale);

    setScaledBounds (tubeButton, tubeBounds, uiScale);
    setScaledBounds (inputSlider, inputBounds, uiScale);
    setScaledBounds (mixSlider, mixBounds, uiScale);
    setScaledBounds (outputSlider, outputBounds, uiScale);
    setScaledBounds (aboutButton, aboutBounds, uiScale);
    setScaledBounds (scaleButton, scaleBounds, uiScale);
}

//==============================================================================
juce::PopupMenu PreampAudioProcessorEditor::createScaleMenu()
{
    // No tick on the size shown: choosing it again is allowed and re-sends it to the host.
    juce::PopupMenu menu;
    menu.addItem (scaleItem65, "%65");
    menu.addItem (scaleItem100, "%100");
    return menu;
}

void PreampAudioProcessorEditor::showScaleMenu()
{
    // Returns at once; the chosen item arrives later through the callback, possibly after the
    // editor is gone.
    createScaleMenu().showMenuAsync (juce::PopupMenu::Options(), makeScaleMenuCallback());
}

std::function<void (int)> PreampAudioProcessorEditor::makeScaleMenuCallback()
{
    // The SafePointer becomes null once the editor is deleted, so a late result is ignored.
    return [editor = juce::Component::SafePointer<PreampAudioProcessorEditor> (this)] (int itemId) {
        if (editor != nullptr)
            editor->scaleMenuItemChosen (itemId);
    };
}

void PreampAudioProcessorEditor::scaleMenuItemChosen (int itemId)
{
    // Any other id, including 0 from dismissal, leaves uiScale unchanged.
    if (itemId == scaleItem65)
        uiScale = smallScale;
    else if (itemId == scaleItem100)
        uiScale = fullScale;

    // Sent on every result, also an unchanged one: the host hears the size currently shown.
    if (auto* parameter = audioProcessor.apvts.getParameter (ParameterIDs::scale))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (uiScale));

    setSize (scaled (baseWidth, uiScale), scaled (baseHeight, uiScale));
    // setSize calls resized() only when the size actually changes, so the explicit call re-lays
    // out and passes the scale to the looks even when the same size is chosen again.
    resized();
    repaint();
}
