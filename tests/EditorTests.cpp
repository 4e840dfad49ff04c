/*
 * Exercises the preamp editor through its public members: its size and scale choice, the layout of
 * its children, the scale menu and its callback, the values drawn under the knobs, the tube toggle
 * button and the three knobs. Each fixture test owns a processor, a HostSpy attached to it and an
 * editor rebuilt by open(), so a test can set parameters before an editor exists and check what a
 * new window reads back. Host-side effects are checked through the spy's log, and drawing through
 * snapshots compared pixel by pixel with references drawn from the same embedded images.
 */
#include "EditorTestSupport.h"

#include <BinaryData.h>

using namespace EditorTestSupport;

namespace
{
// Indexes the editor's children in the order the tests expect them to be added; if that order
// changes, every child() lookup lands on the wrong component.
enum Child
{
    tubeChild,
    inputChild,
    mixChild,
    outputChild,
    aboutChild,
    scaleChild,
    numChildren
};

class EditorTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse: the editor first, then the spy (which unregisters), then
    // the processor it refers to.
    PreampAudioProcessor processor;
    HostSpy host { processor };
    std::unique_ptr<PreampAudioProcessorEditor> editor;

    PreampAudioProcessorEditor& open()
    {
        // The old editor is destroyed before the new one is made, so only one editor per processor
        // exists at a time.
        editor.reset();
        // Kept in a unique_ptr until the cast is checked, so an editor of the wrong type is freed
        // when the exception leaves.
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* ours = dynamic_cast<PreampAudioProcessorEditor*> (created.get());
        if (ours == nullptr)
            throw std::runtime_error ("createEditor did not return the panel editor");
        // Releasing before handing the pointer to editor avoids deleting the object twice.
        created.release();
        editor.reset (ours);
        return *editor;
    }

    // Needs an open editor and an index below numChildren; the reference casts throw std::bad_cast
    // if the child has another type.
    juce::Component& child (int index) { return *editor->getChildComponent (index); }
    juce::ImageButton& tube() { return dynamic_cast<juce::ImageButton&> (child (tubeChild)); }
    juce::Slider& slider (int index) { return dynamic_cast<juce::Slider&> (child (index)); }

    // The spy logs processor indices, so the ID is translated first.
    int hostChanges (const char* id) { return host.count (parameter (processor, id).getParameterIndex()); }
    float lastHostValue (const char* id) { return host.last (parameter (processor, id).getParameterIndex()); }
};

// Red must exceed green by more than 40 and green exceed blue; (230, 140, 40) passes, a grey (90,
// 90, 90) fails.
bool isOrange (juce::Colour c) { return c.getRed() > c.getGreen() + 40 && c.getGreen() > c.getBlue(); }
} // namespace

//==============================================================================
TEST_F (EditorTest, OpensAt65PercentWithItsChildrenStackedInOrder)
{
    auto& e = open();
    // With the default scale of 0.65, 748 x 716 truncates to 486 x 465 (748 * 0.65 = 486.2, 716 *
    // 0.65 = 465.4).
    EXPECT_EQ (e.getWidth(), 486);
    EXPECT_EQ (e.getHeight(), 465);
    EXPECT_FLOAT_EQ (e.getInterfaceScale(), 0.65f);
    EXPECT_FALSE (e.isResizable());

    // ASSERT ends the test here, so later child() calls never index past the end.
    ASSERT_EQ (e.getNumChildComponents(), numChildren);
    EXPECT_NE (dynamic_cast<juce::ImageButton*> (&child (tubeChild)), nullptr);
    EXPECT_EQ (slider (inputChild).getName(), "Input");
    EXPECT_EQ (slider (mixChild).getName(), "Mix");
    EXPECT_EQ (slider (outputChild).getName(), "Output");
    EXPECT_EQ (dynamic_cast<juce::TextButton&> (child (aboutChild)).getButtonText(), "About");
    EXPECT_EQ (dynamic_cast<juce::TextButton&> (child (scaleChild)).getButtonText(), "Scale");

    for (int i = 0; i < numChildren; ++i)
        EXPECT_TRUE (child (i).isVisible()) << "child " << i;

    // Only the knobs are drawn by the knob look-and-feel.
    for (int i : { inputChild, mixChild, outputChild })
    {
        EXPECT_NE (dynamic_cast<CustomLookAndFeel*> (&child (i).getLookAndFeel()), nullptr);
        EXPECT_EQ (slider (i).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider (i).getTextBoxPosition(), juce::Slider::NoTextBox);
    }
    for (int i : { tubeChild, aboutChild, scaleChild })
        EXPECT_EQ (dynamic_cast<CustomLookAndFeel*> (&child (i).getLookAndFeel()), nullptr);
}

TEST_F (EditorTest, ChildrenFollowTheLayoutAtBothScales)
{
    struct Case
    {
        int child;
        juce::Rectangle<int> full, small;
    };
    // Each small rectangle is its full one times 0.65, truncated: the tube's 244, 160, 260 give
    // 158.6, 104, 169 and so 158, 104, 169; the About button's 10 and 30 give 6.5 and 19.5, so 6
    // and 19.
    const Case cases[] = {
        { tubeChild, { 244, 160, 260, 260 }, { 158, 104, 169, 169 } },
        { inputChild, { 176, 568, 99, 110 }, { 114, 369, 64, 71 } },
        { mixChild, { 307, 460, 134, 134 }, { 199, 299, 87, 87 } },
        { outputChild, { 466, 568, 99, 110 }, { 302, 369, 64, 71 } },
        { aboutChild, { 624, 10, 100, 30 }, { 405, 6, 65, 19 } },
        { scaleChild, { 30, 10, 80, 30 }, { 19, 6, 52, 19 } },
    };

    auto& e = open();
    for (auto& c : cases)
        EXPECT_EQ (child (c.child).getBounds(), c.small) << "child " << c.child << " at 65 %";

    // Item 2 is the 100 % entry of the scale menu.
    e.scaleMenuItemChosen (2);
    EXPECT_EQ (e.getBounds().getWidth(), 748);
    EXPECT_EQ (e.getBounds().getHeight(), 716);
    for (auto& c : cases)
        EXPECT_EQ (child (c.child).getBounds(), c.full) << "child " << c.child << " at 100 %";

    // A new editor built at 100 % lays itself out the same way.
    open();
    EXPECT_EQ (editor->getWidth(), 748);
    for (auto& c : cases)
        EXPECT_EQ (child (c.child).getBounds(), c.full) << "child " << c.child << " reopened at 100 %";
}

//==============================================================================
TEST (ScaleMenu, OffersTwoPlainItems)
{
    // The menu is made by a static function, so it is checked without any editor.
    const auto menu = PreampAudioProcessorEditor::createScaleMenu();
    std::vector<std::pair<int, juce::String>> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_FALSE (item.isSeparator);
        EXPECT_FALSE (item.isSectionHeader);
        EXPECT_FALSE (item.isTicked);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_EQ (item.subMenu, nullptr);
        items.emplace_back (item.itemID, item.text);
    }

    // IDs start at 1 because PopupMenu reports 0 when the menu is dismissed.
    const std::vector<std::pair<int, juce::String>> expected { { 1, "%65" }, { 2, "%100" } };
    EXPECT_EQ (items, expected);
}

TEST_F (EditorTest, ScaleMenuResultsResizeStoreAndNotifyEveryTime)
{
    struct Case
    {
        float startScale;
        int item;
        int width, height;
        float storedScale;
    };
    // Each case starts from a stored scale; item 0 is a dismissed menu, which keeps the current
    // size yet still stores and reports it.
    const Case cases[] = {
        { 0.65f, 2, 748, 716, 1.0f },
        { 1.0f, 1, 486, 465, 0.65f },
        { 0.65f, 1, 486, 465, 0.65f }, // the size already shown: stored and sent again
        { 0.65f, 0, 486, 465, 0.65f }, // dismissed
        { 1.0f, 0, 748, 716, 1.0f },
        { 1.0f, 2, 748, 716, 1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "from " << c.startScale << ", item " << c.item);
        // Set before open() so the editor is built at the starting scale.
        setFromEditor (processor, ParameterIDs::scale, c.startScale);
        auto& e = open();
        const int before = hostChanges (ParameterIDs::scale);

        // Disturb the layout so that a result that keeps the size can be seen laying out again.
        child (tubeChild).setBounds (1, 2, 3, 4);

        e.scaleMenuItemChosen (c.item);

        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::scale), c.storedScale);
        // Exactly one report per result, including a dismissal or a repeat of the shown size.
        EXPECT_EQ (hostChanges (ParameterIDs::scale), before + 1);
        // The host receives normalised values: a stored 1.0 arrives as 1 and 0.65 as 0, the two
        // ends of the parameter's range.
        EXPECT_FLOAT_EQ (lastHostValue (ParameterIDs::scale), c.storedScale > 0.9f ? 1.0f : 0.0f);
        // 260 * 0.65 = 169 and 260 * 1.0 = 260.
        EXPECT_EQ (child (tubeChild).getWidth(), (int) (260.0f * c.storedScale));
    }
}

TEST_F (EditorTest, HostScaleChangeLeavesTheOpenWindowAndReachesTheNextOne)
{
    auto& e = open();
    // Host automation changes the stored scale but not the open window's size or layout.
    automateFromHost (processor, ParameterIDs::scale, 1.0f);
    EXPECT_EQ (e.getWidth(), 486);
    EXPECT_EQ (e.getHeight(), 465);
    EXPECT_EQ (child (tubeChild).getBounds(), juce::Rectangle<int> (158, 104, 169, 169));

    // open() destroys the first editor, so e refers to a deleted object from here on.
    auto& next = open();
    EXPECT_EQ (next.getWidth(), 748);
    EXPECT_EQ (next.getHeight(), 716);
}

TEST_F (EditorTest, ChosenSizeComesBackAfterTheProjectIsSavedAndReopened)
{
    // The editor is closed before saving, so the restored size comes from the processor's state
    // alone.
    open().scaleMenuItemChosen (2);
    editor.reset();

    juce::MemoryBlock project;
    processor.getStateInformation (project);

    // A fresh processor starts at the default scale; only the restored state can bring it to 100
    // %.
    PreampAudioProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> next (reopened.createEditor());
    EXPECT_EQ (next->getWidth(), 748);
    EXPECT_EQ (next->getHeight(), 716);
}

TEST_F (EditorTest, MenuResultAfterTheEditorIsGoneDoesNothing)
{
    auto& e = open();
    auto liveCallback = e.makeScaleMenuCallback();
    liveCallback (2);
    EXPECT_EQ (e.getWidth(), 748);

    // Made while the editor lives but called after it is gone; it must touch neither the deleted
    // editor nor the parameter.
    auto lateCallback = e.makeScaleMenuCallback();
    editor.reset();
    const int before = hostChanges (ParameterIDs::scale);

    lateCallback (1);
    lateCallback (0);

    // The value stays at the 1.0 written by the live callback, and the host hears nothing more.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::scale), 1.0f);
    EXPECT_EQ (hostChanges (ParameterIDs::scale), before);
}

//==============================================================================
namespace
{
// One parameter set: a scale, the three knob values and the text expected under each knob.
struct ReadoutCase
{
    float scale, input, mix, output;
    const char* inputText;
    const char* mixText;
    const char* outputText;
};

// GoogleTest prints failing parameter values with this instead of dumping raw bytes.
void PrintTo (const ReadoutCase& c, std::ostream* os)
{
    *os << "scale " << c.scale << ": " << c.inputText << " " << c.mixText << " " << c.outputText;
}

// Positions are at full scale and multiplied by the window's scale; the row differs between the
// two scales.
struct ReadoutBox
{
    const char* text;
    int x, row, width;
    int knobBottom; // base y where the knob above ends; the comparison starts below it
};
} // namespace

class ReadoutTest : public EditorTest, public ::testing::WithParamInterface<ReadoutCase>
{
};

// The read-outs are compared with the same texts drawn where they belong on the same panel, in
// the part of each box that no knob covers, and their ink is located independently.
TEST_P (ReadoutTest, ShowsTheValuesInTheirRows)
{
    const auto& c = GetParam();
    // All values are set before open() so the new editor draws them when it is built.
    setFromEditor (processor, ParameterIDs::scale, c.scale);
    setFromEditor (processor, ParameterIDs::input, c.input);
    setFromEditor (processor, ParameterIDs::mix, c.mix);
    setFromEditor (processor, ParameterIDs::output, c.output);

    auto& e = open();
    const auto shot = snapshot (e);
    const float s = c.scale;
    // 0.9 separates the two menu scales, 0.65 and 1.0, to pick each box's row.
    const bool small = c.scale < 0.9f;

    const ReadoutBox boxes[] = {
        { c.inputText, 176, small ? 671 : 683, 99, 678 },
        { c.mixText, 307, small ? 592 : 599, 134, 594 },
        { c.outputText, 466, small ? 671 : 683, 99, 678 },
    };

    // The reference panel is black with the background image stretched to the window's size.
    juce::Image panel (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (panel);
        g.fillAll (juce::Colours::black);
        g.drawImage (juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize),
                     panel.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Texts go on a copy, so the bare panel stays available for finding the ink.
    auto expected = panel.createCopy();
    {
        juce::Graphics g (expected);
        g.setFont (EditorFonts::font (24.0f * s, true));
        g.setColour (juce::Colour (0xff5b5b5b));
        for (auto& b : boxes)
            g.drawFittedText (b.text, (int) ((float) b.x * s), (int) ((float) b.row * s), (int) ((float) b.width * s), 30,
                              juce::Justification::centred, 1);
    }

    for (auto& b : boxes)
    {
        SCOPED_TRACE (b.text);
        const juce::Rectangle<int> box ((int) ((float) b.x * s), (int) ((float) b.row * s), (int) ((float) b.width * s), 30);
        // For the input box at 65 %, the top is 671 * 0.65 = 436 and the knob's bottom 678 * 0.65
        // = 440, so the comparison starts at 440; the box would end at 466 but is clipped to the
        // window's 465.
        const auto uncovered = box.withTop (juce::jmax (box.getY(), (int) ((float) b.knobBottom * s)))
                                   .getIntersection (e.getLocalBounds());
        // A difference of up to 2 per channel allows for antialiasing.
        EXPECT_LE (maxDifference (shot, expected, uncovered), 2);

        // The text's ink: where the window differs clearly from the bare panel.
        juce::Rectangle<int> ink;
        for (int y = uncovered.getY(); y < uncovered.getBottom(); ++y)
            for (int x = uncovered.getX(); x < uncovered.getRight(); ++x)
                if (std::abs ((int) shot.getPixelAt (x, y).getRed() - (int) panel.getPixelAt (x, y).getRed()) > 40)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        // ASSERT stops here because the centre of an empty rectangle means nothing.
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR (ink.getCentreX(), box.getCentreX(), 2);
        EXPECT_NEAR (ink.getCentreY(), box.getCentreY(), 2);
        // At 65 % this expects 24 * 0.65 * 0.72, about 11.2 pixels, within 3.
        EXPECT_NEAR (ink.getHeight(), 24.0f * s * 0.72f, 3.0f); // cap height of the bold font
    }
}

INSTANTIATE_TEST_SUITE_P (
    Values, ReadoutTest,
    ::testing::Values (ReadoutCase { 0.65f, 0.0f, 0.0f, 0.0f, "+0", "0.00", "-0" },
                       ReadoutCase { 1.0f, 0.0f, 0.0f, 0.0f, "+0", "0.00", "-0" },
                       ReadoutCase { 0.65f, 10.0f, 1.3f, 7.0f, "+10", "1.30", "-7" },
                       ReadoutCase { 1.0f, 10.0f, 1.3f, 7.0f, "+10", "1.30", "-7" },
                       ReadoutCase { 1.0f, 3.0f, 4.0f, 10.0f, "+3", "4.00", "-10" }));

TEST_F (EditorTest, ReadoutFollowsAKnobMovedByTheHost)
{
    auto& e = open();
    const auto before = snapshot (e);
    automateFromHost (processor, ParameterIDs::mix, 2.5f);
    const auto after = snapshot (e);

    // The mix read-out at 65 %: 307 * 0.65 = 199 across, 594 * 0.65 = 386 down, 134 * 0.65 = 87
    // wide.
    const juce::Rectangle<int> mixReadout (199, 386, 87, 28);
    // A change above 60 in some channel shows the read-out was repainted after the host moved the
    // knob.
    EXPECT_GT (maxDifference (before, after, mixReadout), 60);
    EXPECT_DOUBLE_EQ (slider (mixChild).getValue(), 2.5);
}

//==============================================================================
TEST_F (EditorTest, TubeButtonStartsFromTheSwitch)
{
    // Loaded through ImageCache, so the same embedded data yields an image that compares equal to
    // the button's.
    const auto lit = juce::ImageCache::getFromMemory (BinaryData::tube_on_png, BinaryData::tube_on_pngSize);
    const auto unlit = juce::ImageCache::getFromMemory (BinaryData::tube_off_png, BinaryData::tube_off_pngSize);

    for (bool on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        setFromEditor (processor, ParameterIDs::preampEnabled, on ? 1.0f : 0.0f);
        open();
        EXPECT_EQ (tube().getToggleState(), on);
        // All three button states use one picture, so hovering or pressing never changes it.
        EXPECT_TRUE (tube().getNormalImage() == (on ? lit : unlit));
        EXPECT_TRUE (tube().getOverImage() == (on ? lit : unlit));
        EXPECT_TRUE (tube().getDownImage() == (on ? lit : unlit));

        // Sampled 10 pixels below the centre, where the lit picture is orange.
        const auto centre = snapshot (tube()).getPixelAt (tube().getWidth() / 2, tube().getHeight() / 2 + 10);
        EXPECT_EQ (isOrange (centre), on) << centre.toDisplayString (true);

        // The picture's transparent corners still take clicks.
        EXPECT_EQ (snapshot (tube()).getPixelAt (1, 1).getAlpha(), 0);
        // The corner pixel is transparent yet takes the hit, so clicks are not filtered by the
        // picture's alpha.
        EXPECT_TRUE (static_cast<juce::Component&> (tube()).hitTest (1, 1));
    }
}

TEST_F (EditorTest, TubeClickWritesTheSwitchAndSwapsThePicture)
{
    setFromEditor (processor, ParameterIDs::preampEnabled, 0.0f);
    open();
    const auto lit = juce::ImageCache::getFromMemory (BinaryData::tube_on_png, BinaryData::tube_on_pngSize);
    const int before = hostChanges (ParameterIDs::preampEnabled);

    // A click toggles the button, and the new state is written to the switch with one report to
    // the host.
    click (tube());
    EXPECT_TRUE (tube().getToggleState());
    EXPECT_TRUE (processor.preampEnabledParameter->get());
    EXPECT_EQ (hostChanges (ParameterIDs::preampEnabled), before + 1);
    EXPECT_FLOAT_EQ (lastHostValue (ParameterIDs::preampEnabled), 1.0f);
    EXPECT_TRUE (tube().getNormalImage() == lit);

    click (tube());
    EXPECT_FALSE (tube().getToggleState());
    EXPECT_FALSE (processor.preampEnabledParameter->get());
    EXPECT_EQ (hostChanges (ParameterIDs::preampEnabled), before + 2);
    EXPECT_FLOAT_EQ (lastHostValue (ParameterIDs::preampEnabled), 0.0f);
    EXPECT_FALSE (isOrange (snapshot (tube()).getPixelAt (tube().getWidth() / 2, tube().getHeight() / 2 + 10)));
}

TEST_F (EditorTest, HostAutomationOfTheSwitchLeavesThePictureAlone)
{
    open();
    const auto shownBefore = tube().getNormalImage();
    // The switch starts on, as the ASSERT requires.
    ASSERT_TRUE (tube().getToggleState());

    // The parameter follows the host, but the open button keeps its state and picture; only the
    // next editor reads the new value.
    automateFromHost (processor, ParameterIDs::preampEnabled, 0.0f);
    EXPECT_FALSE (processor.preampEnabledParameter->get());
    EXPECT_TRUE (tube().getToggleState());
    EXPECT_TRUE (tube().getNormalImage() == shownBefore);

    open();
    EXPECT_FALSE (tube().getToggleState());
}

TEST_F (EditorTest, WithoutTheSwitchTheButtonOnlySwapsItsPicture)
{
    auto* const realSwitch = processor.preampEnabledParameter;
    // With no switch, the editor has nothing to write; the pointer is restored only after the
    // editor is destroyed.
    processor.preampEnabledParameter = nullptr;
    open();
    EXPECT_FALSE (tube().getToggleState());

    const int before = hostChanges (ParameterIDs::preampEnabled);
    click (tube());
    EXPECT_TRUE (tube().getToggleState());
    EXPECT_TRUE (tube().getNormalImage() == juce::ImageCache::getFromMemory (BinaryData::tube_on_png, BinaryData::tube_on_pngSize));
    // No report reaches the host because no parameter was written.
    EXPECT_EQ (hostChanges (ParameterIDs::preampEnabled), before);

    editor.reset();
    processor.preampEnabledParameter = realSwitch;
}

//==============================================================================
TEST_F (EditorTest, KnobsAndParametersStayInStepBothWays)
{
    struct Case
    {
        int child;
        const char* id;
        float hostValue, knobValue;
    };
    const Case cases[] = {
        { inputChild, ParameterIDs::input, 7.0f, 3.0f },
        { mixChild, ParameterIDs::mix, 1.3f, 2.2f },
        { outputChild, ParameterIDs::output, 10.0f, 4.0f },
    };

    open();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        automateFromHost (processor, c.id, c.hostValue);
        // Host automation reaches the slider through the parameter's listeners.
        EXPECT_NEAR (slider (c.child).getValue(), c.hostValue, 1e-6);

        const int before = hostChanges (c.id);
        // sendNotificationSync runs the slider's listeners now, so the parameter is written before
        // the next check.
        slider (c.child).setValue (c.knobValue, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (processor, c.id), c.knobValue, 1e-6);
        // Greater rather than equal, since one knob move may report more than once.
        EXPECT_GT (hostChanges (c.id), before);
    }
}

TEST_F (EditorTest, DoubleClickReturnsAKnobToItsDefault)
{
    struct Case
    {
        int child;
        const char* id;
        float moved;
    };
    const Case cases[] = {
        { inputChild, ParameterIDs::input, 6.0f },
        { mixChild, ParameterIDs::mix, 3.1f },
        { outputChild, ParameterIDs::output, 8.0f },
    };

    open();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Moved through the editor path; the slider follows before the double click.
        setFromEditor (processor, c.id, c.moved);
        ASSERT_NEAR (slider (c.child).getValue(), c.moved, 1e-6);

        doubleClick (slider (c.child));
        const auto& param = parameter (processor, c.id);
        // The default is stored normalised, so it is converted to plain; the slider reading 0
        // means each knob's default plain value is 0.
        EXPECT_NEAR (plainValue (processor, c.id), param.convertFrom0to1 (param.getDefaultValue()), 1e-6);
        EXPECT_NEAR (slider (c.child).getValue(), 0.0, 1e-6);
    }
}
