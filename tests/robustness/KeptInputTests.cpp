// The fuzz targets' inputs: the seeds are the product's own blobs, and every input the targets kept
// (seeds and findings) loads safely through each path they fuzz.
#include "MetadataCheck.h"
#include "StateChecks.h"
#include "StoredStateSupport.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
using namespace qrv::test;

// The root under which kept inputs live, laid out as seeds/<target> and regressions/<target>, with
// each target named after its fuzz target's state kind.
const fs::path inputsDir { QRV_FUZZ_INPUTS_DIR };

// Every input kept for one fuzz target: its seeds and its findings.
std::vector<fs::path> keptInputs (const std::string& target)
{
    // A target with neither directory yields an empty list, which the count checks in the tests
    // below turn into a failure.
    std::vector<fs::path> files;

    // Files whose names start with a dot are skipped.
    for (const auto* kind : { "seeds", "regressions" })
        if (fs::is_directory (inputsDir / kind / target))
            for (const auto& entry : fs::directory_iterator (inputsDir / kind / target))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back (entry.path());

    // Directory iteration order is unspecified, so sorting keeps the run order the same on every
    // machine.
    std::sort (files.begin(), files.end());
    return files;
}

// With QRV_WRITE_SEEDS set to any value, the file is written first and the comparison then passes
// by construction. Without it, a missing file reads as no bytes and fails the comparison.
void checkOrWriteSeed (const fs::path& file, const std::vector<uint8_t>& bytes)
{
    if (std::getenv ("QRV_WRITE_SEEDS") != nullptr)
    {
        fs::create_directories (file.parent_path());
        std::ofstream (file, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()),
                                                       static_cast<std::streamsize> (bytes.size()));
    }

    EXPECT_EQ (readBytes (file), bytes) << file;
}

TEST (FuzzSeeds, AreTheProductsOwnBlobs)
{
    PluginInstance plugin (builtModule());

    for (const auto& settings : seedSettings)
    {
        SCOPED_TRACE (settings.name);
        const auto processorBytes = processorBlobFor (settings);
        checkOrWriteSeed (inputsDir / "seeds" / "processor_state" / settings.name, processorBytes);

        // The component seed is what the built module saves after loading the hand-built trailer,
        // not the trailer itself.
        const auto stored = withPrivateTrailer (processorBytes, settings.bypassed);
        ASSERT_TRUE (plugin.loadComponentState (asChars (stored)));
        const auto saved = plugin.saveComponentState();
        checkOrWriteSeed (inputsDir / "seeds" / "component_state" / settings.name, { saved.begin(), saved.end() });

        // The LV2 module stores exactly the processor's bytes, as text.
        Lv2Instance lv2 (builtLv2Module(), 48000.0, 512);
        // Restoring and saving must give back the very same text, terminating zero included,
        // before that text becomes the LV2 seed.
        ASSERT_EQ (lv2.restoreState (lv2StateText (processorBytes), LV2_ATOM__String), LV2_STATE_SUCCESS);
        const auto lv2Saved = lv2.saveState();
        ASSERT_TRUE (lv2Saved.has_value());
        EXPECT_EQ (lv2Saved->bytes, lv2StateText (processorBytes));
        checkOrWriteSeed (inputsDir / "seeds" / "lv2_state" / settings.name, { lv2Saved->bytes.begin(), lv2Saved->bytes.end() });
    }
}

//==============================================================================
TEST (KeptFuzzInputs, LoadSafelyIntoTheProcessor)
{
    const auto files = keptInputs ("processor_state");
    // At least one kept file per seed setting, so an absent or misnamed seed directory fails
    // instead of passing with nothing checked.
    ASSERT_GE (files.size(), std::size (seedSettings));

    // Both processors are shared across files, so each input loads on top of whatever the previous
    // one left, as in the fuzz target.
    PreampAudioProcessor processor, reloaded;

    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (loadAndCheckProcessorState (processor, reloaded, bytes.data(), bytes.size()), "") << file;
    }
}

TEST (KeptFuzzInputs, LoadSafelyIntoTheBuiltComponent)
{
    const auto files = keptInputs ("component_state");
    ASSERT_GE (files.size(), std::size (seedSettings));

    PluginInstance plugin (builtModule());

    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (loadAndCheckComponentState (plugin, bytes.data(), bytes.size()), "") << file;
    }
}

TEST (KeptFuzzInputs, LoadSafelyIntoTheBuiltLv2Module)
{
    const auto files = keptInputs ("lv2_state");
    ASSERT_GE (files.size(), std::size (seedSettings));

    Lv2Instance plugin (builtLv2Module(), 48000.0, 512);
    // Every file is loaded by both hosts, the second offering only what lv2SparseHostSetup sets
    // up, as the LV2 fuzz target does.
    Lv2Instance sparseHost (builtLv2Module(), 48000.0, 512, lv2SparseHostSetup());

    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (loadAndCheckLv2State (plugin, bytes.data(), bytes.size()), "") << file;
        EXPECT_EQ (loadAndCheckLv2State (sparseHost, bytes.data(), bytes.size()), "") << file << ", sparse host";
    }
}
} // namespace

TEST (KeptFuzzInputs, CarryTheirTagsIntoAnOutputWithoutHarmingIt)
{
    const auto files = keptInputs ("metadata");
    // The metadata target has no seed settings to count, so a fixed minimum of six kept inputs
    // stands in for the check above.
    ASSERT_GE (files.size(), 6u);
    for (const auto& file : files)
    {
        const auto bytes = readBytes (file);
        EXPECT_EQ (carryTagsAndCheck (bytes.data(), bytes.size()), "") << file;
    }
}
