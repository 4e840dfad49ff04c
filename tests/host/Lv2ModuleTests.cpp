// The built LV2 module through the LV2 C interfaces alone, as a lilv-based host drives it.

#include "Lv2Module.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const Lv2Module& builtModule()
{
    const auto* fromEnvironment = std::getenv ("QRV_LV2_BUNDLE");
    static const Lv2Module module (fromEnvironment != nullptr ? fromEnvironment : QRV_LV2_BUNDLE);
    return module;
}

const std::map<std::string, float> defaults { { lv2ParameterUri ("preampEnabled"), 1.0f },
                                              { lv2ParameterUri ("mix"), 0.0f },
                                              { lv2ParameterUri ("input"), 0.0f },
                                              { lv2ParameterUri ("output"), 0.0f },
                                              { lv2ParameterUri ("scale"), 0.65f } };

std::map<std::string, float> runSilence (Lv2Instance& plugin)
{
    const std::vector<float> silence (64, 0.0f);
    return plugin.run (silence.data(), silence.data(), 64);
}
} // namespace

// A host's generic controls show what the plug-in reports: every value once it starts, after every
// state restore, and whenever the host asks; nothing in between unless the plug-in changes one.
TEST (Lv2Module, ReportsTheValuesItHoldsWhenTheHostNeedsThem)
{
    Lv2Instance plugin (builtModule(), 48000.0, 512);
    EXPECT_EQ (runSilence (plugin), defaults) << "on the first run";
    EXPECT_TRUE (runSilence (plugin).empty()) << "on the next run";

    // A value the host sets is not echoed, but is reported as the plug-in holds it (on its step).
    plugin.queueSet (lv2ParameterUri ("mix"), 2.34f);
    EXPECT_TRUE (runSilence (plugin).empty());
    auto expected = defaults;
    expected[lv2ParameterUri ("mix")] = 2.3f;
    const auto asked = plugin.reportedValues();
    ASSERT_EQ (asked.size(), expected.size());
    for (const auto& [uri, value] : expected)
        EXPECT_NEAR (asked.at (uri), value, 1.0e-6f) << uri;

    // A session restored with the values the plug-in already holds: reported all the same.
    const auto saved = plugin.saveState();
    ASSERT_TRUE (saved.has_value());
    ASSERT_EQ (plugin.restoreState (saved->bytes, saved->type), LV2_STATE_SUCCESS);
    EXPECT_EQ (runSilence (plugin), asked) << "after a restore";
}
