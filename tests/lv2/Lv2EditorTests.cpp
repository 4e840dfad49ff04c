// The editor as an LV2 host that shows plug-in UIs gets it: the framework's LV2 host layer opens the
// bundle's X11 UI in a window, at the size the VST3's editor has. Run under with-xvfb.sh, which
// gives it an X server of its own.

#include "XlibSetup.h"

#include <PluginHost.h>
#include <gtest/gtest.h>

namespace
{
using PluginHost::Format;

juce::Rectangle<int> openEditor (Format format)
{
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath (format), 48000.0, 512, error, format);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }

    EXPECT_TRUE (plugin->hasEditor());
    auto* editor = plugin->createEditorIfNeeded();
    if (editor == nullptr)
        return {};

    juce::DocumentWindow window ("QRV editor", juce::Colours::black, 0);
    window.setContentOwned (editor, true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    const auto bounds = editor->getLocalBounds();
    window.clearContentComponent();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return bounds;
}
} // namespace

TEST (Lv2Editor, OpensInAnX11WindowAtTheVst3EditorsSize)
{
    ASSERT_TRUE (prepareXlibForWindows()) << "no X server";

    const auto lv2 = openEditor (Format::lv2);
    const auto vst3 = openEditor (Format::vst3);
    EXPECT_GT (vst3.getWidth(), 100);
    EXPECT_EQ (lv2, vst3);
}
