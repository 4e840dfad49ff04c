// The editor as an LV2 host that shows plug-in UIs gets it: the framework's LV2 host layer opens the
// bundle's X11 UI in a window, at the size the VST3's editor has, and hears from it the values the
// plug-in set itself. Run under with-xvfb.sh, which gives it an X server of its own.

#include "SessionState.h"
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

// A session whose port values say the defaults (one saved before the knobs were ports) restores
// other values into the plug-in: the open editor writes them to the knobs' ports, so the host
// shows and saves what the plug-in holds.
TEST (Lv2Editor, WritesTheValuesAStateRestoreGaveToTheHostsPorts)
{
    ASSERT_TRUE (prepareXlibForWindows()) << "no X server";

    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath (Format::lv2), 48000.0, 512, error, Format::lv2);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    plugin->prepareToPlay (48000.0, 512);

    // The processor's bytes for: switch off, mix 2.3, input 7, output 3, scale 1.
    juce::MemoryOutputStream processorBytes;
    juce::ValueTree tree ("X");
    const std::pair<const char*, double> stored[] { { "input", 7.0 }, { "mix", 2.3 }, { "output", 3.0 },
                                                    { "preampEnabled", 0.0 }, { "scale", 1.0 } };
    for (const auto& [id, value] : stored)
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    tree.writeToStream (processorBytes);

    juce::MemoryBlock fresh;
    plugin->getStateInformation (fresh);
    const auto session = SessionState::lv2WithProcessorState (fresh, processorBytes.getMemoryBlock());

    const auto hostValue = [&] (const juce::String& id) -> float {
        for (auto* parameter : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (hosted->getParameterID() == "sym:" + id)
                    return hosted->getValue();
        ADD_FAILURE() << "no knob " << id;
        return -1.0f;
    };

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    const auto exchange = [&] (int milliseconds) {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 50)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            block.clear();
            plugin->processBlock (block, midi);
        }
    };

    // Normalised: off, 2.3 of 4, 7 of 10, 3 of 10, the top of 0.65..1.
    const std::pair<const char*, float> expected[] { { "preampEnabled", 0.0f }, { "mix", 0.575f }, { "input", 0.7f },
                                                     { "output", 0.3f }, { "scale", 1.0f } };
    {
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("QRV editor", juce::Colours::black, 0);
        window.setContentOwned (editor, true);
        window.setVisible (true);
        exchange (300);

        EXPECT_EQ (hostValue ("mix"), 0.0f) << "the host's knobs start at the defaults";
        plugin->setStateInformation (session.getData(), static_cast<int> (session.getSize()));

        // The editor writes on its timer, which the host's idle calls drive: on a busy machine
        // that may take a while.
        for (int waited = 0; waited < 10000 && std::abs (hostValue ("scale") - 1.0f) > 1.0e-5f; waited += 250)
            exchange (250);
        exchange (250);

        for (const auto& [id, value] : expected)
            EXPECT_NEAR (hostValue (id), value, 1.0e-5f) << id;

        window.clearContentComponent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // What the host saves as the knobs' port values now agrees with the plug-in.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto turtle = saved.toString();
    for (const auto& [id, value] : stored)
    {
        const auto port = turtle.indexOf ("lv2:symbol \"" + juce::String (id) + "\"");
        const auto valueAt = port < 0 ? -1 : turtle.indexOf (port, "pset:value ");
        ASSERT_GE (valueAt, 0) << id << " has no port value in\n" << turtle;
        EXPECT_NEAR (turtle.substring (valueAt + 11).getDoubleValue(), value, 1.0e-6) << id;
    }
}
