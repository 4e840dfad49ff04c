// A host that saves the plug-in's state between setting the knobs' ports and the next run (while
// stopped, offline, or at once after a change), through lilv as Ardour, Carla and jalv save and
// restore it: the state holds what the ports say, so a state restored without port values (a
// state preset, a copy of the plug-in between sessions) recalls the last value the host set.

#include "Lv2Settings.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace Lv2Settings;

// lilv's world with the built bundle loaded, saving and restoring instances through lilv's state
// functions. The instances are the tests' own (Lv2Instance), seen by lilv through its instance
// struct, so that the test decides exactly when the plug-in runs.
class LilvHost
{
public:
    LilvHost()
    {
        auto* bundle = lilv_new_file_uri (world.get(), nullptr, (builtModule().bundlePath() + "/").c_str());
        lilv_world_load_bundle (world.get(), bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world.get(), lv2PluginUri().c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri);
        lilv_node_free (uri);
    }

    bool foundPlugin() const { return plugin != nullptr; }

    // The plug-in's state and the knobs' port values, as the text a host writes into a session
    // or a preset file; empty if lilv could not make it.
    std::string save (Lv2Instance& instance)
    {
        auto view = viewOf (instance);
        const State state { lilv_state_new_from_instance (plugin, &view, instance.uridMap(), nullptr, nullptr, nullptr,
                                                          nullptr, readPort, &instance, 0, instance.lv2Features()) };
        if (state == nullptr)
            return {};

        auto* text = lilv_state_to_string (world.get(), instance.uridMap(), instance.uridUnmap(), state.get(),
                                           "urn:qrv:test:saved", nullptr);
        std::string result (text != nullptr ? text : "");
        lilv_free (text);
        return result;
    }

    // Restores a saved text into the instance: the plug-in's state always, the port values only
    // when the host writes them (a host or tool restoring the state alone does not).
    bool restore (Lv2Instance& instance, const std::string& text, bool writePortValues)
    {
        const State state { lilv_state_new_from_string (world.get(), instance.uridMap(), text.c_str()) };
        if (state == nullptr)
            return false;

        auto view = viewOf (instance);
        lilv_state_restore (state.get(), &view, writePortValues ? writePort : nullptr, &instance, 0, instance.lv2Features());
        return true;
    }

private:
    static LilvInstance viewOf (Lv2Instance& instance) { return { instance.lv2Descriptor(), instance.lv2Handle(), nullptr }; }

    static const void* readPort (const char* symbol, void* user, uint32_t* size, uint32_t* type)
    {
        auto& instance = *static_cast<Lv2Instance*> (user);
        const auto* value = instance.control (symbol);
        *size = value != nullptr ? sizeof (float) : 0;
        *type = value != nullptr ? instance.map (LV2_ATOM__Float) : 0;
        return value;
    }

    static void writePort (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
    {
        auto& instance = *static_cast<Lv2Instance*> (user);
        if (instance.control (symbol) == nullptr || size != sizeof (float) || type != instance.map (LV2_ATOM__Float))
            return;

        float plain = 0.0f;
        std::memcpy (&plain, value, sizeof (plain));
        instance.setControl (symbol, plain);
    }

    struct FreeWorld { void operator() (LilvWorld* w) const { lilv_world_free (w); } };
    struct FreeState { void operator() (LilvState* s) const { lilv_state_free (s); } };
    using State = std::unique_ptr<LilvState, FreeState>;

    std::unique_ptr<LilvWorld, FreeWorld> world { lilv_world_new() };
    const LilvPlugin* plugin = nullptr;
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

const Settings middle { { "preampEnabled", 1.0f }, { "mix", 2.3f }, { "input", 4.0f }, { "output", 6.0f }, { "scale", 1.0f } };

Settings with (Settings settings, const Settings& changes)
{
    for (const auto& [id, value] : changes)
        settings[id] = value;
    return settings;
}

void runSilence (Lv2Instance& plugin)
{
    const std::vector<float> silence (64, 0.0f);
    plugin.run (silence.data(), silence.data(), 64);
}

// What the host does to a fresh instance before it saves: the ports it sets and runs with, then
// the ports it changes with no run between the change and the save.
struct SaveCase
{
    const char* what;
    bool runsFirst;
    Settings changes, expected;
};

const SaveCase saveCases[] {
    { "set before any run", false, middle, middle },
    { "changed after running", true, { { "input", 9.0f }, { "mix", 1.2f } }, with (middle, { { "input", 9.0f }, { "mix", 1.2f } }) },
    { "changed back to their defaults after running", true, { { "mix", 0.0f }, { "scale", 0.65f }, { "preampEnabled", 0.0f } },
      with (middle, { { "mix", 0.0f }, { "scale", 0.65f }, { "preampEnabled", 0.0f } }) },
    { "out of range, clamped and snapped", false, { { "output", 12.0f }, { "scale", 0.9f }, { "mix", 2.34f } },
      with (defaults(), { { "output", 10.0f }, { "scale", 1.0f }, { "mix", 2.3f } }) },
    { "NaN changes nothing", true, { { "input", notANumber } }, middle },
};

// The source instance after the case's steps, and what lilv saved of it.
std::string saveAfter (LilvHost& host, Lv2Instance& source, const SaveCase& c)
{
    if (c.runsFirst)
    {
        setControls (source, middle);
        runSilence (source);
    }

    setControls (source, c.changes);
    return host.save (source);
}
} // namespace

// The state saved holds every change to the ports, run or not, and a fresh instance restored from
// it without port values holds the same, before and after it runs.
TEST (Lv2StateSave, HoldsThePortChangesNotYetRun)
{
    LilvHost host;
    ASSERT_TRUE (host.foundPlugin()) << "lilv does not find " << lv2PluginUri() << " in " << builtModule().bundlePath();

    for (const auto& c : saveCases)
    {
        SCOPED_TRACE (c.what);
        Lv2Instance source (builtModule(), 48000.0, 512);
        const auto text = saveAfter (host, source, c);
        ASSERT_FALSE (text.empty());
        expectSettings (held (source), c.expected);

        Lv2Instance restored (builtModule(), 48000.0, 512);
        ASSERT_TRUE (host.restore (restored, text, false));
        expectSettings (held (restored), c.expected);
        runSilence (restored);
        expectSettings (held (restored), c.expected);
    }
}

// Restoring a state saved that way, with the host writing the saved port values before or after the
// state, or moving a knob afterwards: the knobs end where the host last put them.
TEST (Lv2StateSave, RecallsWhicheverOrderTheHostRestoresStateAndPorts)
{
    LilvHost host;
    ASSERT_TRUE (host.foundPlugin());

    const auto& saved = saveCases[1];
    Lv2Instance source (builtModule(), 48000.0, 512);
    const auto text = saveAfter (host, source, saved);
    ASSERT_FALSE (text.empty());

    enum class Order { stateOnly, lilvWritesPorts, portsBeforeState, portsAfterState };

    for (const auto order : { Order::stateOnly, Order::lilvWritesPorts, Order::portsBeforeState, Order::portsAfterState })
    {
        SCOPED_TRACE (static_cast<int> (order));
        Lv2Instance plugin (builtModule(), 48000.0, 512);
        runSilence (plugin);

        if (order == Order::portsBeforeState)
            setControls (plugin, saved.expected);

        ASSERT_TRUE (host.restore (plugin, text, order == Order::lilvWritesPorts));
        runSilence (plugin);

        if (order == Order::portsAfterState)
            setControls (plugin, saved.expected);

        runSilence (plugin);
        expectSettings (held (plugin), saved.expected);

        // The host moves one knob: it follows, the others keep the recalled values.
        plugin.setControl ("output", 3.0f);
        runSilence (plugin);
        expectSettings (held (plugin), with (saved.expected, { { "output", 3.0f } }));
    }
}
