// The built LV2 bundle as the framework's LV2 host layer sees it, beside the VST3 bundle: the same
// parameters, the same sound sample for sample, and one state that both formats read.

#include "HostedPlugin.h"
#include "SessionState.h"

#include <PluginHost.h>
#include <gtest/gtest.h>

namespace
{
using HostedPlugin::exchangeWithPlugin;
using PluginHost::Format;

// The product's parameters by their IDs, with their VST3 IDs and names, in the VST3's order.
struct ParameterRow
{
    const char* id;
    juce::uint32 vst3Id;
    const char* name;
    float normalisedDefault;
};

constexpr ParameterRow parameterRows[] { { "preampEnabled", 0x2B6BE7C0, "E", 1.0f },
                                         { "mix", 0x0001A65C, "M", 0.0f },
                                         { "input", 0x05FB57CA, "I", 0.0f },
                                         { "output", 0x44111901, "O", 0.0f },
                                         { "scale", 0x0683094A, "S", 0.0f } };

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath (format), sampleRate, blockSize, error, format);
    if (plugin == nullptr)
        ADD_FAILURE() << error;
    return plugin;
}

juce::AudioProcessorParameter* parameterOf (juce::AudioPluginInstance& plugin, Format format, const ParameterRow& row)
{
    if (format == Format::vst3)
        return PluginHost::findParameter (plugin, row.vst3Id);

    // The LV2's knobs are control ports, which the host layer names "sym:" and their symbols.
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == juce::String ("sym:") + row.id)
                return parameter;

    return nullptr;
}

// Normalised values for the five parameters, in the order of parameterRows.
using Settings = std::array<float, 5>;

void apply (juce::AudioPluginInstance& plugin, Format format, const Settings& settings)
{
    for (size_t i = 0; i < settings.size(); ++i)
        if (auto* parameter = parameterOf (plugin, format, parameterRows[i]))
            parameter->setValueNotifyingHost (settings[i]);
}

Settings valuesOf (juce::AudioPluginInstance& plugin, Format format)
{
    Settings values {};
    for (size_t i = 0; i < values.size(); ++i)
        if (auto* parameter = parameterOf (plugin, format, parameterRows[i]))
            values[i] = parameter->getValue();
    return values;
}

// Switch off, mix 2.3, input 7, output 3, scale 1.0.
constexpr Settings changedSettings { 0.0f, 2.3f / 4.0f, 0.7f, 0.3f, 1.0f };

void expectSettings (const Settings& actual, const Settings& expected)
{
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << parameterRows[i].id;
}
} // namespace

TEST (Lv2HostLayer, ScanFindsOneStereoEffectWithItsIdentity)
{
    const auto found = PluginHost::scan (PluginHost::builtBundlePath (Format::lv2), Format::lv2);
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found.getFirst();
    EXPECT_EQ (d.name, "QRV Vocal Preamp");
    EXPECT_EQ (d.fileOrIdentifier, QRV_LV2_URI);
    EXPECT_EQ (d.manufacturerName, "Tovren Audio International");
    EXPECT_EQ (d.category, "Amplifier Plugin");
    EXPECT_EQ (d.pluginFormatName, "LV2");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Lv2HostLayer, ParametersMatchTheVst3s)
{
    auto lv2 = loadPlugin (Format::lv2);
    auto vst3 = loadPlugin (Format::vst3);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);
    exchangeWithPlugin (*lv2);

    // The five, and the enabled port as the bypass.
    EXPECT_EQ (lv2->getParameters().size(), 6);

    for (const auto& row : parameterRows)
    {
        SCOPED_TRACE (row.id);
        auto* fromLv2 = parameterOf (*lv2, Format::lv2, row);
        auto* fromVst3 = parameterOf (*vst3, Format::vst3, row);
        ASSERT_NE (fromLv2, nullptr);
        ASSERT_NE (fromVst3, nullptr);
        EXPECT_EQ (fromLv2->getName (100), row.name);
        EXPECT_EQ (fromLv2->getDefaultValue(), row.normalisedDefault);
        EXPECT_EQ (fromVst3->getDefaultValue(), row.normalisedDefault);

        // The value the plug-in holds after loading, as it reported it.
        EXPECT_EQ (fromLv2->getValue(), row.normalisedDefault);
    }

    // The host layer turns the lv2:enabled port into its bypass.
    ASSERT_NE (lv2->getBypassParameter(), nullptr);
    EXPECT_EQ (lv2->getBypassParameter()->getName (100), "Bypass");
    EXPECT_FALSE (lv2->acceptsMidi());
    EXPECT_FALSE (lv2->producesMidi());
    EXPECT_EQ (lv2->getLatencySamples(), 0);
}

TEST (Lv2HostLayer, SavedStateRestoresIntoAFreshInstance)
{
    juce::MemoryBlock saved;
    {
        auto source = loadPlugin (Format::lv2);
        ASSERT_NE (source, nullptr);
        apply (*source, Format::lv2, changedSettings);
        exchangeWithPlugin (*source);
        source->getStateInformation (saved);
    }

    auto restored = loadPlugin (Format::lv2);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    exchangeWithPlugin (*restored);
    expectSettings (valuesOf (*restored, Format::lv2), changedSettings);
}

// The same input and settings through both bundles, at rates from 8 to 384 kHz and with blocks
// larger than the host announced.
TEST (Lv2HostLayer, OutputEqualsTheVst3sSampleForSample)
{
    struct Case
    {
        const char* name;
        Settings settings;
        double sampleRate;
        int preparedBlockSize, blockSize;
    };

    const Case cases[] {
        { "defaults, 48 kHz", { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 48000.0, 512, 512 },
        { "all changed, 44.1 kHz", { 1.0f, 2.3f / 4.0f, 0.7f, 0.3f, 1.0f }, 44100.0, 480, 480 },
        { "tube off, 96 kHz", changedSettings, 96000.0, 256, 256 },
        { "8 kHz", { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f }, 8000.0, 64, 64 },
        { "384 kHz", { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f }, 384000.0, 4096, 4096 },
        { "blocks four times the announced size", { 1.0f, 0.5f, 0.5f, 0.5f, 0.0f }, 48000.0, 128, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> outputs[2];

        for (const auto format : { Format::vst3, Format::lv2 })
        {
            auto plugin = loadPlugin (format, c.sampleRate, c.preparedBlockSize);
            ASSERT_NE (plugin, nullptr);
            // One block before preparing, so that the knobs reach the plug-in: the framework's LV2
            // host layer prepares a new instance from the old one's saved state, and control port
            // values the old one never ran with are lost on the way.
            apply (*plugin, format, c.settings);
            exchangeWithPlugin (*plugin);
            outputs[format == Format::lv2 ? 1 : 0] = HostedPlugin::render (*plugin, c.sampleRate, c.preparedBlockSize, c.blockSize, 8);
        }

        const auto& vst3 = outputs[0];
        const auto& lv2 = outputs[1];
        ASSERT_EQ (lv2.getNumSamples(), vst3.getNumSamples());
        EXPECT_GT (vst3.getMagnitude (0, 0, vst3.getNumSamples()), 0.05f);

        int differing = 0;
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < vst3.getNumSamples(); ++n)
            {
                ASSERT_TRUE (std::isfinite (lv2.getSample (channel, n)));
                if (lv2.getSample (channel, n) != vst3.getSample (channel, n))
                    ++differing;
            }

        EXPECT_EQ (differing, 0);
    }
}

// A session moved from one format to the other keeps its settings: the LV2 stores exactly the
// processor's bytes, which the VST3 stores too, ahead of the framework's trailer.
TEST (Lv2HostLayer, StateWrittenByOneFormatLoadsInTheOther)
{
    juce::MemoryBlock lv2Saved, vst3Saved;
    {
        auto lv2 = loadPlugin (Format::lv2);
        auto vst3 = loadPlugin (Format::vst3);
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);

        for (auto& [plugin, format, saved] : { std::tuple (lv2.get(), Format::lv2, &lv2Saved),
                                                std::tuple (vst3.get(), Format::vst3, &vst3Saved) })
        {
            apply (*plugin, format, changedSettings);
            exchangeWithPlugin (*plugin);
            plugin->getStateInformation (*saved);
        }
    }

    const auto processorBytes = SessionState::lv2ProcessorState (lv2Saved);
    const auto componentBytes = SessionState::vst3ComponentState (vst3Saved);
    ASSERT_GT (processorBytes.getSize(), 0u);
    ASSERT_GT (componentBytes.getSize(), processorBytes.getSize());
    EXPECT_EQ (juce::MemoryBlock (componentBytes.getData(), processorBytes.getSize()), processorBytes);

    auto vst3 = loadPlugin (Format::vst3);
    ASSERT_NE (vst3, nullptr);
    const auto intoVst3 = SessionState::vst3WithComponentState (processorBytes);
    vst3->setStateInformation (intoVst3.getData(), static_cast<int> (intoVst3.getSize()));
    expectSettings (valuesOf (*vst3, Format::vst3), changedSettings);

    auto lv2 = loadPlugin (Format::lv2);
    ASSERT_NE (lv2, nullptr);
    juce::MemoryBlock freshLv2;
    lv2->getStateInformation (freshLv2);
    const auto intoLv2 = SessionState::lv2WithProcessorState (freshLv2, componentBytes);
    lv2->setStateInformation (intoLv2.getData(), static_cast<int> (intoLv2.getSize()));
    exchangeWithPlugin (*lv2);

    // The host's knobs show the session's port values (here a fresh session's defaults); the
    // plug-in holds the VST3's values, stores them beside its state and stores the VST3's bytes.
    juce::MemoryBlock resaved;
    lv2->getStateInformation (resaved);
    EXPECT_EQ (SessionState::lv2ProcessorState (resaved), juce::MemoryBlock (componentBytes.getData(), processorBytes.getSize()));

    // Switch off, mix 2.3, input 7, output 3, scale 1.0, in the parameters' own units.
    const std::pair<const char*, float> held[] { { "preampEnabled", 0.0f }, { "mix", 2.3f }, { "input", 7.0f },
                                                 { "output", 3.0f }, { "scale", 1.0f } };
    for (const auto& [id, value] : held)
    {
        const auto stored = SessionState::lv2StoredValue (resaved, id);
        ASSERT_TRUE (stored.has_value()) << id;
        EXPECT_NEAR (*stored, value, 1.0e-6f) << id;
    }
}
