// The editor's text: the typeface it picks and the About box it opens.
#include "EditorTestSupport.h"

using namespace EditorTestSupport;

// Arial is expected if installed, otherwise Liberation Sans, otherwise the system's default
// sans-serif name; the chosen name must also be installed, so a font is never requested from a
// missing family.
TEST (EditorFonts, UseArialOrItsMetricTwinAndNeverAMissingFamily)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto name = EditorFonts::typefaceName();

    EXPECT_TRUE (installed.contains (name)) << name;
    const auto wanted = installed.contains ("Arial") ? juce::String ("Arial")
                      : installed.contains ("Liberation Sans") ? juce::String ("Liberation Sans")
                                                               : juce::Font::getDefaultSansSerifFontName();
    EXPECT_EQ (name, wanted);

    // A bold font at size 20 must resolve to a typeface of the same name in Bold style, which
    // shows the bold face really exists.
    auto typeface = EditorFonts::font (20.0f, true).getTypefacePtr();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), name);
    EXPECT_EQ (typeface->getStyle(), "Bold");
}

//==============================================================================
TEST (AboutBox, LaunchOptionsDescribeAFixedDarkDialog)
{
    juce::DialogWindow::LaunchOptions options;
    // Only fills the options object; no dialog is launched, so this needs no window.
    AboutBox::fillLaunchOptions (options);

    EXPECT_EQ (options.dialogTitle, "About");
    EXPECT_EQ (options.dialogBackgroundColour, juce::Colours::black);
    ASSERT_NE (dynamic_cast<AboutBox*> (options.content.get()), nullptr);
    EXPECT_EQ (options.content->getWidth(), 400);
    EXPECT_EQ (options.content->getHeight(), 220);
    // The dialog owns the content and deletes it when it closes.
    EXPECT_TRUE (options.content.willDeleteObject());
    // No component to centre around, so the dialog is placed with no reference to the editor.
    EXPECT_EQ (options.componentToCentreAround, nullptr);
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_FALSE (options.resizable);
    EXPECT_FALSE (options.useBottomRightCornerResizer);
}

TEST (AboutBox, PaintsTitleAndCreditsOnDarkGrey)
{
    AboutBox box;
    box.setSize (400, 220);
    const auto shot = snapshot (box);

    juce::Image expected (juce::Image::ARGB, 400, 220, true);
    {
        juce::Graphics g (expected);
        // The reference uses the same fonts, colours and boxes; a per-channel difference of up to
        // 2 allows for antialiasing.
        g.fillAll (juce::Colour (0xff1e1e1e));
        g.setFont (EditorFonts::font (20.0f, true));
        g.setColour (juce::Colours::white);
        g.drawFittedText ("VarurIvazaz v1.0", 0, 0, 400, 40, juce::Justification::centred, 1);
        g.setFont (EditorFonts::font (20.0f, false));
        g.setColour (juce::Colours::lightgrey);
        g.drawFittedText ("Developed by Osric Vannet\nGraphic Design by Ferun Dolam\n\nhttps://www.tovren-audio.com",
                          40, 60, 320, 100, juce::Justification::centred, 3);
    }
    EXPECT_LE (maxDifference (shot, expected, shot.getBounds()), 2);

    // Ink only in the title's band and in the credits' box; the rest is the plain background.
    const juce::Rectangle<int> titleBox (0, 0, 400, 40), creditsBox (40, 60, 320, 100);
    // Each pixel differing from the background is counted as title ink, credits ink or stray ink;
    // stray must be zero.
    int stray = 0, titleInk = 0, creditsInk = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const bool inked = shot.getPixelAt (x, y) != juce::Colour (0xff1e1e1e);
            titleInk += (inked && titleBox.contains (x, y)) ? 1 : 0;
            creditsInk += (inked && creditsBox.contains (x, y)) ? 1 : 0;
            stray += (inked && ! titleBox.contains (x, y) && ! creditsBox.contains (x, y)) ? 1 : 0;
        }
    // These minimums show the text was really drawn, not that both images were blank.
    EXPECT_GT (titleInk, 200);
    EXPECT_GT (creditsInk, 400);
    EXPECT_EQ (stray, 0);
}
