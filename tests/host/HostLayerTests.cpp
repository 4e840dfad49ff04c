// The built bundle as the framework's VST3 host layer sees it: what a JUCE-based DAW shows.

#include <PluginHost.h>
#include <gtest/gtest.h>

namespace
{
// The bypass parameter's VST3 id. It is used both to set bypass and to find it among the hosted
// parameters.
constexpr juce::uint32 bypassId = 0x62797073;

// Every test loads at 48 kHz with 512-sample blocks. ADD_FAILURE records the error text without
// aborting, and the caller's ASSERT_NE on the returned null then ends the test.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::builtBundlePath(), 48000.0, 512, error);
    if (plugin == nullptr)
        ADD_FAILURE() << error;
    return plugin;
}
} // namespace

TEST (HostLayer, ScanFindsOneEffectWithItsIdentity)
{
    const auto found = PluginHost::scan (PluginHost::builtBundlePath());
    // A bundle must expose exactly one plug-in description.
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found.getFirst();
    EXPECT_EQ (d.name, "QRV Vocal Preamp");
    EXPECT_EQ (d.manufacturerName, "Tovren Audio International");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
}

TEST (HostLayer, ParametersCarryTheirVst3IdsAndBypassIsFlagged)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Row { juce::uint32 id; const char* name; };
    // Rows follow the host's parameter order. The hosted parameter id is the decimal string of
    // each VST3 id.
    const Row rows[] = { { 0x2B6BE7C0, "E" }, { 0x0001A65C, "M" }, { 0x05FB57CA, "I" },
                         { 0x44111901, "O" }, { 0x0683094A, "S" }, { bypassId, "Bypass" } };

    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (rows[i].id)) << rows[i].name;
        // A maximum length of 100 keeps the host from shortening the names before comparison.
        EXPECT_EQ (hosted->getName (100), rows[i].name);
    }

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    // Bypass must be the same object as the last listed parameter, not a separate host-made one.
    EXPECT_EQ (plugin->getBypassParameter(), params[5]);
}

TEST (HostLayer, NoMidiAndSinglePrecisionOnly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (HostLayer, SavedStateRestoresIntoAFreshInstance)
{
    // Switch off, mix 2.3, input 7, output 3, scale 1.0, bypass on.
    struct Row { juce::uint32 id; float normalised; };
    // The mix value maps 2.3 onto a 0-to-4 range, 2.3 / 4 = 0.575. The other values are given
    // directly in normalised form.
    const Row rows[] = { { 0x2B6BE7C0, 0.0f }, { 0x0001A65C, 2.3f / 4.0f }, { 0x05FB57CA, 0.7f },
                         { 0x44111901, 0.3f }, { 0x0683094A, 1.0f }, { bypassId, 1.0f } };

    juce::MemoryBlock saved;
    {
        auto source = loadPlugin();
        ASSERT_NE (source, nullptr);
        for (const auto& row : rows)
            PluginHost::setNormalised (*source, row.id, row.normalised);
        source->getStateInformation (saved);
    }

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto& row : rows)
    {
        auto* parameter = PluginHost::findParameter (*restored, row.id);
        ASSERT_NE (parameter, nullptr);
        // std::hex prints the failing id in the same form as the table.
        EXPECT_NEAR (parameter->getValue(), row.normalised, 1e-6f) << std::hex << row.id;
    }
}

TEST (HostLayer, ProcessesStereoAndMonoBlocksToFiniteOutput)
{
    for (int channels : { 2, 1 })
    {
        // Each layout gets a fresh instance, because setBusesLayout must come before
        // prepareToPlay.
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (plugin->setBusesLayout ({ { set }, { set } })) << channels;
        plugin->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < 512; ++n)
                    buffer.setSample (c, n, 0.5f * std::sin (0.05f * (float) (block * 512 + n)));
            plugin->processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < 512; ++n)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, n)));
        }
        // The final block must still carry the tone, so the chain neither mutes nor collapses the
        // signal.
        EXPECT_GT (buffer.getMagnitude (0, 512), 0.1f);
        plugin->releaseResources();
    }
}

TEST (HostLayer, OutputFallsToExactSilenceAfterTheSignalStops)
{
    // Tube on with the deepest voicing and full input gain, and tube off; at the lowest, a common
    // and the highest host rate. A second of a hot tone, then eleven seconds of digital silence.
    struct Row { double rate; float tube, mix, input; };
    // Each row gives the host rate and then the normalised values for the first three parameters
    // in the earlier table.
    const Row rows[] = { { 8000.0, 1.0f, 1.0f, 1.0f }, { 48000.0, 1.0f, 1.0f, 1.0f },
                         { 48000.0, 0.0f, 0.0f, 0.0f }, { 384000.0, 1.0f, 1.0f, 1.0f } };
    constexpr int blockSize = 512;

    for (const auto& row : rows)
    {
        juce::String error;
        auto plugin = PluginHost::load (PluginHost::builtBundlePath(), row.rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        PluginHost::setNormalised (*plugin, 0x2B6BE7C0, row.tube);
        PluginHost::setNormalised (*plugin, 0x0001A65C, row.mix);
        PluginHost::setNormalised (*plugin, 0x05FB57CA, row.input);
        plugin->prepareToPlay (row.rate, blockSize);

        // At 48 kHz this is 48000 / 512 = 93.75, giving 93 + 1 = 94 blocks, just over a second.
        // Eleven seconds add 1031 more blocks.
        const int signalBlocks = (int) (row.rate / blockSize) + 1;
        const int totalBlocks = signalBlocks + (int) (11.0 * row.rate / blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int lastNonSilentBlock = -1;

        for (int block = 0; block < totalBlocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (c, n, block < signalBlocks ? 0.7f * std::sin (0.03f * (float) (block * blockSize + n)) : 0.0f);

            plugin->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    if (std::fpclassify (buffer.getSample (c, n)) != FP_ZERO)
                        lastNonSilentBlock = block;
        }

        // Something must come out during the tone, or the silence measure below would be
        // meaningless.
        ASSERT_GE (lastNonSilentBlock, signalBlocks - 1) << row.rate;
        // Time from the end of the tone to the end of the last sounding block. For example, at 48
        // kHz a last sounding block of 194 gives (194 + 1 − 94) × 512 / 48000 ≈ 1.08 s.
        const double secondsToSilence = (lastNonSilentBlock + 1 - signalBlocks) * blockSize / row.rate;
        EXPECT_LT (secondsToSilence, 10.0) << row.rate << " Hz, tube " << row.tube;
        plugin->releaseResources();
    }
}
