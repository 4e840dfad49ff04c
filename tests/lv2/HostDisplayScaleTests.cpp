// The editor as a host on a high-density screen shows it: the host asks the VST3 through the
// framework's content-scale interface, and the LV2 UI through the ui:scaleFactor option, for a
// display scale; the window grows by that factor, and the panel in it is drawn from the artwork
// set the physical pixels need. Photographed on an X server of its own (with-xvfb.sh).

#include "XlibSetup.h"

#include <PluginHost.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using PluginHost::Format;

juce::Image loadPicture (const char* name)
{
    return juce::ImageFileFormat::loadFrom (juce::File (QRV_RESOURCES_DIR).getChildFile (name));
}

// The whole screen, through imagemagick's import.
juce::Image photographScreen()
{
    const auto file = juce::File::createTempFile (".png");
    juce::ChildProcess import;
    if (! import.start (juce::StringArray { "/usr/bin/import", "-window", "root", file.getFullPathName() })
        || ! import.waitForProcessToFinish (20000) || import.getExitCode() != 0)
        return {};
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

// The panel as the editor draws it at 65 %, background only, on a screen of `displayScale`: from
// `picture`, stretched over the editor's 486 x 465 units.
juce::Image panelDrawnFrom (const juce::Image& picture, juce::Rectangle<int> physical, float displayScale,
                            juce::Graphics::ResamplingQuality quality)
{
    juce::Image canvas (juce::Image::RGB, physical.getWidth(), physical.getHeight(), true);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (displayScale));
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (quality);
    g.drawImage (picture, juce::Rectangle<float> (486.0f, 465.0f), juce::RectanglePlacement::stretchToFit);
    return canvas;
}

// Largest channel difference over the band above the tube (below the two text buttons, clear of
// every control and read-out), where only the background shows.
int worstDifferenceAboveTheTube (const juce::Image& shown, const juce::Image& expected, float displayScale)
{
    const auto band = (juce::Rectangle<float> (20.0f, 30.0f, 446.0f, 70.0f) * displayScale).toNearestInt();
    int worst = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
        {
            const auto p = shown.getPixelAt (x, y), q = expected.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs ((int) p.getRed() - (int) q.getRed()),
                                  std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()) });
        }
    return worst;
}

struct Shown
{
    juce::Rectangle<int> bounds; // the hosted editor's size, in the host's (physical) pixels
    juce::Image pixels;
};

// Opens the editor in a window as a host does, tells it the display scale, and photographs it.
Shown showAtDisplayScale (Format format, float displayScale)
{
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath (format), 48000.0, 512, error, format);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }

    auto* editor = plugin->createEditorIfNeeded();
    if (editor == nullptr)
    {
        ADD_FAILURE() << "no editor";
        return {};
    }

    juce::DocumentWindow window ("QRV editor", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentOwned (editor, true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    editor->setScaleFactor (displayScale);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);

    Shown shown;
    shown.bounds = editor->getScreenBounds();
    const auto screen = photographScreen();
    if (screen.isValid())
        shown.pixels = screen.getClippedImage (shown.bounds).createCopy();

    window.clearContentComponent();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return shown;
}
} // namespace

// Display scale times the default interface scale (65 %) is 0.65, 0.975 and 1.3: the standard
// background, reduced, at 1 and 1.5; the 2x one, reduced, at 2. Each is compared with that picture
// drawn alone at that size, and must differ from the other set drawn so.
TEST (HostDisplayScale, Vst3DrawsThePanelFromTheSetTheScreenNeeds)
{
    ASSERT_TRUE (prepareXlibForWindows()) << "no X server";

    const auto standard = loadPicture ("background.png"), dense = loadPicture ("background@2x.png");
    ASSERT_TRUE (standard.isValid() && dense.isValid());

    struct Case
    {
        float displayScale;
        bool wantsDense;
    };
    const Case cases[] = { { 1.0f, false }, { 1.5f, false }, { 2.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("display scale ") + juce::String (c.displayScale));
        const auto shown = showAtDisplayScale (Format::vst3, c.displayScale);
        ASSERT_TRUE (shown.pixels.isValid());

        // The window grows with the display scale; the editor's own size (486 x 465) does not change.
        EXPECT_NEAR (shown.bounds.getWidth(), 486.0f * c.displayScale, 1.0f);
        EXPECT_NEAR (shown.bounds.getHeight(), 465.0f * c.displayScale, 1.0f);

        const auto fromDense = panelDrawnFrom (dense, shown.pixels.getBounds(), c.displayScale,
                                               juce::Graphics::highResamplingQuality);
        const auto fromStandard = panelDrawnFrom (standard, shown.pixels.getBounds(), c.displayScale,
                                                  juce::Graphics::mediumResamplingQuality);
        const auto& expected = c.wantsDense ? fromDense : fromStandard;
        const auto& other = c.wantsDense ? fromStandard : fromDense;

        EXPECT_LE (worstDifferenceAboveTheTube (shown.pixels, expected, c.displayScale), 2);
        EXPECT_GT (worstDifferenceAboveTheTube (shown.pixels, other, c.displayScale), 20);
    }
}

// The LV2 UI gets the host's ui:scaleFactor and its window grows by it. (Its pixels are not
// compared: the framework's LV2 host layer shows the UI in this test's window, but the screen
// photograph of it stays black, at every scale, in this set-up.)
TEST (HostDisplayScale, Lv2WindowGrowsWithTheHostsScaleFactor)
{
    ASSERT_TRUE (prepareXlibForWindows()) << "no X server";

    for (const float displayScale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (juce::String ("display scale ") + juce::String (displayScale));
        const auto shown = showAtDisplayScale (Format::lv2, displayScale);
        EXPECT_NEAR (shown.bounds.getWidth(), 486.0f * displayScale, 1.0f);
        EXPECT_NEAR (shown.bounds.getHeight(), 465.0f * displayScale, 1.0f);
    }
}
