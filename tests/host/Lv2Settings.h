#pragma once

// The built LV2 module and the knobs' values it holds, for the tests that drive it through the
// LV2 C interfaces.

#include "Lv2Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace Lv2Settings
{
inline const Lv2Module& builtModule()
{
    const auto* fromEnvironment = std::getenv ("QRV_LV2_BUNDLE");
    static const Lv2Module module (fromEnvironment != nullptr ? fromEnvironment : QRV_LV2_BUNDLE);
    return module;
}

using Settings = std::map<std::string, float>;

// The plug-in's values by parameter ID, from what it stores beside its state.
inline Settings held (Lv2Instance& plugin)
{
    Settings values;
    for (const auto& [key, value] : plugin.heldValues())
        values[key.substr (lv2PluginUri().size() + 1)] = value;
    return values;
}

inline Settings defaults()
{
    Settings values;
    for (size_t i = 0; i < lv2ControlSymbols.size(); ++i)
        values[lv2ControlSymbols[i]] = lv2ControlDefaults[i];
    return values;
}

inline void expectSettings (const Settings& actual, const Settings& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-6f) << id;
}

inline void setControls (Lv2Instance& plugin, const Settings& settings)
{
    for (const auto& [symbol, value] : settings)
        plugin.setControl (symbol, value);
}
} // namespace Lv2Settings
