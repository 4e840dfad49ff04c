#pragma once

// Shared by the tests of stored state: the built modules loaded once for the run, the product's own
// blobs, and the wrappings that the framework's plug-in layers put around them.

#include "Lv2Module.h"
#include "PluginProcessor.h"
#include "Vst3Module.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qrv::test
{
std::vector<uint8_t> readBytes (const std::filesystem::path& file);

void setPlain (PreampAudioProcessor& processor, const char* id, float plainValue);
float plain (PreampAudioProcessor& processor, const char* id);

// One module for the whole run: the framework inside it is initialised once, as in a host.
const Vst3Module& builtModule();
const Lv2Module& builtLv2Module();

std::vector<char> asChars (const std::vector<uint8_t>& bytes);

// The text under which the framework's LV2 layer stores processor state: its own base-64 form,
// with the terminating zero of an atom:String.
std::vector<char> lv2StateText (const std::vector<uint8_t>& processorBytes);

std::vector<uint8_t> toBytes (const juce::MemoryBlock& block);
std::vector<uint8_t> toBytes (const juce::MemoryOutputStream& stream);

// The trailer the framework's VST3 layer appends to what the host stores: a zero, the private
// tree, that tree's size and the magic word.
std::vector<uint8_t> withPrivateTrailer (std::vector<uint8_t> processorBytes, bool bypassed);

// The seeds are the product's own blobs, saved from these settings. Stale seeds fail
// FuzzSeeds.AreTheProductsOwnBlobs; set QRV_WRITE_SEEDS=1 to write them again.
struct SeedSettings
{
    const char* name;
    bool enabled;
    float mix, input, output, scale;
    bool bypassed;
};

inline constexpr SeedSettings seedSettings[] {
    { "defaults", true, 0.0f, 0.0f, 0.0f, 0.65f, false },
    { "middle", true, 2.3f, 4.0f, 6.0f, 0.65f, false },
    { "extremes-bypassed", false, 4.0f, 10.0f, 10.0f, 1.0f, true },
};

std::vector<uint8_t> processorBlobFor (const SeedSettings& settings);
} // namespace qrv::test
