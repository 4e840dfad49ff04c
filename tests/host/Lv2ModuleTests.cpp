// The built LV2 module through the LV2 C interfaces alone, as a host drives it: its knobs as
// control ports, hosts that offer no features or leave optional ports unconnected, blocks of any
// length, and state restored before or after the host sets its ports.

#include "AllocationCounter.h"
#include "Lv2Module.h"
#include "Lv2Settings.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
using namespace Lv2Settings;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A deterministic voice-like stereo signal.
struct Signal
{
    explicit Signal (size_t length, double sampleRate = 48000.0) : left (length), right (length)
    {
        for (size_t n = 0; n < length; ++n)
        {
            const auto t = static_cast<double> (n) / sampleRate;
            const auto voice = 0.4 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 1870.0 * t);
            left[n] = static_cast<float> (voice + 0.02 * std::sin (2.0 * M_PI * 5003.0 * t));
            right[n] = static_cast<float> (0.7 * voice);
        }
    }

    std::vector<float> left, right;
};

struct Rendered
{
    std::vector<float> left, right;
    bool operator== (const Rendered& other) const { return left == other.left && right == other.right; }
};

// Runs the signal through the plug-in in blocks of `blockSize` (the last one shorter).
Rendered render (Lv2Instance& plugin, const Signal& signal, size_t blockSize)
{
    Rendered out;
    for (size_t start = 0; start < signal.left.size(); start += blockSize)
    {
        const auto length = std::min (blockSize, signal.left.size() - start);
        plugin.run (signal.left.data() + start, signal.right.data() + start, static_cast<uint32_t> (length));
        out.left.insert (out.left.end(), plugin.outputLeft().begin(), plugin.outputLeft().begin() + static_cast<long> (length));
        out.right.insert (out.right.end(), plugin.outputRight().begin(), plugin.outputRight().begin() + static_cast<long> (length));
    }
    return out;
}

bool allFinite (const Rendered& r)
{
    for (const auto* channel : { &r.left, &r.right })
        for (const auto sample : *channel)
            if (! std::isfinite (sample))
                return false;
    return true;
}

const Settings middle { { "preampEnabled", 1.0f }, { "mix", 2.3f }, { "input", 4.0f }, { "output", 6.0f }, { "scale", 1.0f } };

// The reference: a host offering everything, 512-sample blocks, the knobs at `settings`.
Rendered reference (const Signal& signal, const Settings& settings)
{
    Lv2Instance plugin (builtModule(), 48000.0, 512);
    setControls (plugin, settings);
    return render (plugin, signal, 512);
}
} // namespace

// Each knob takes its port's value in its own units, snapped and clamped as the VST3 does; NaN
// leaves the knob as it was, and the other knobs never move.
TEST (Lv2Module, ControlPortsSetTheKnobsAsTheVst3ClampsThem)
{
    struct Case
    {
        const char* symbol;
        float before, value, expected;
    };

    const Case cases[] {
        { "mix", 0.0f, 2.34f, 2.3f },           { "mix", 0.0f, 4.0f, 4.0f },
        { "mix", 0.0f, 9.0f, 4.0f },            { "mix", 3.0f, notANumber, 3.0f },
        { "input", 0.0f, 3.6f, 4.0f },          { "input", 0.0f, 6.0f, 6.0f },
        { "input", 0.0f, infinity, 10.0f },          { "input", 5.0f, notANumber, 5.0f },
        { "output", 0.0f, 12.0f, 10.0f },       { "output", 4.0f, -3.0f, 0.0f },
        { "output", 4.0f, -infinity, 0.0f },         { "scale", 0.65f, 0.7f, 0.65f },
        { "scale", 0.65f, 0.9f, 1.0f },         { "scale", 0.65f, 20.0f, 1.0f },
        { "preampEnabled", 1.0f, 0.0f, 0.0f },  { "preampEnabled", 1.0f, 0.4f, 0.0f },
        { "preampEnabled", 0.0f, 0.6f, 1.0f },  { "preampEnabled", 0.0f, notANumber, 0.0f },
    };

    const std::vector<float> silence (64, 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.symbol) + " " + std::to_string (c.value));
        Lv2Instance plugin (builtModule(), 48000.0, 512);
        plugin.setControl (c.symbol, c.before);
        plugin.run (silence.data(), silence.data(), 64);
        plugin.setControl (c.symbol, c.value);
        plugin.run (silence.data(), silence.data(), 64);

        auto expected = defaults();
        expected[c.symbol] = c.expected;
        expectSettings (held (plugin), expected);
    }
}

// A session saved before the knobs were ports, or by a host that restores the plug-in's state after
// (or before) its ports: the state's values hold until the host moves a port, and ports set to
// the state's values agree with it in either order.
TEST (Lv2Module, StateAndPortsAgreeWhicheverTheHostAppliesFirst)
{
    const std::vector<float> silence (64, 0.0f);
    std::vector<char> savedText;
    {
        Lv2Instance source (builtModule(), 48000.0, 512);
        setControls (source, middle);
        source.run (silence.data(), silence.data(), 64);
        const auto saved = source.saveState();
        ASSERT_TRUE (saved.has_value());
        savedText = saved->bytes;
        expectSettings (held (source), middle);
    }

    enum class Order { stateOnly, portsFirst, stateFirst };

    for (const auto order : { Order::stateOnly, Order::portsFirst, Order::stateFirst })
    {
        SCOPED_TRACE (static_cast<int> (order));
        Lv2Instance plugin (builtModule(), 48000.0, 512);
        plugin.run (silence.data(), silence.data(), 64);

        if (order == Order::portsFirst)
            setControls (plugin, middle);

        ASSERT_EQ (plugin.restoreState (savedText, LV2_ATOM__String), LV2_STATE_SUCCESS);
        plugin.run (silence.data(), silence.data(), 64);

        if (order == Order::stateFirst)
            setControls (plugin, middle);

        for (int block = 0; block < 3; ++block)
            plugin.run (silence.data(), silence.data(), 64);

        expectSettings (held (plugin), middle);

        // The host moves one port: that knob follows, the others keep the state's values.
        plugin.setControl ("input", 9.0f);
        plugin.run (silence.data(), silence.data(), 64);
        auto moved = middle;
        moved["input"] = 9.0f;
        expectSettings (held (plugin), moved);
    }
}

// Hosts that leave an optional port unconnected (PipeWire's filter-chain never connects the atom
// ports) get the same sound, and the plug-in touches no port it was not given.
TEST (Lv2Module, RunsWithAnyOptionalPortUnconnected)
{
    const Signal signal (48000);
    const auto expected = reference (signal, middle);
    ASSERT_TRUE (allFinite (expected));

    struct Case
    {
        const char* name;
        bool atomIn, atomOut, controls;
    };

    const Case cases[] {
        { "atom input unconnected", false, true, true },
        { "atom output unconnected", true, false, true },
        { "both atom ports unconnected", false, false, true },
        { "knobs unconnected too", false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto setup = Lv2HostSetup::full (512);
        setup.atomIn = c.atomIn;
        setup.atomOut = c.atomOut;
        setup.controls = c.controls;

        Lv2Instance plugin (builtModule(), 48000.0, 512, setup);
        ASSERT_TRUE (plugin.isInstantiated());

        // Without its ports the knobs keep their values: bring them there through state.
        if (! c.controls)
        {
            Lv2Instance source (builtModule(), 48000.0, 512);
            setControls (source, middle);
            source.run (signal.left.data(), signal.right.data(), 1);
            const auto saved = source.saveState();
            ASSERT_TRUE (saved.has_value());
            ASSERT_EQ (plugin.restoreState (saved->bytes, saved->type), LV2_STATE_SUCCESS);
        }
        else
        {
            setControls (plugin, middle);
        }

        EXPECT_TRUE (render (plugin, signal, 512) == expected);

        if (c.atomOut)
            EXPECT_EQ (plugin.atomOutput().first, LV2_ATOM__Sequence);
        else
            EXPECT_EQ (plugin.atomOutput().first, "") << "wrote to an unconnected atom output";
    }
}

// Every host feature is optional: a host without urid:map, options or a maximum block length, one
// that announces a zero or negative one, and one that sends blocks far beyond what it announced
// all get the output of a host that offers everything, sample for sample.
TEST (Lv2Module, NeedsNoHostFeatureAndTakesBlocksOfAnyLength)
{
    const Signal signal (96000);
    const auto expected = reference (signal, middle);

    const auto withMaxBlock = [] (std::optional<int32_t> length) {
        auto setup = Lv2HostSetup::full (512);
        setup.announcedMaxBlockLength = length;
        return setup;
    };
    auto mapOnly = Lv2HostSetup::bare();
    mapOnly.uridMap = true;
    auto noArray = Lv2HostSetup::bare();
    noArray.featureArray = false;
    auto noBound = Lv2HostSetup::full (512);
    noBound.boundedBlockLength = false;

    struct Case
    {
        const char* name;
        Lv2HostSetup setup;
        size_t blockSize;
    };

    const Case cases[] {
        { "no features at all, 512-sample blocks", Lv2HostSetup::bare(), 512 },
        { "no features at all, 48000-sample blocks", Lv2HostSetup::bare(), 48000 },
        { "no feature array, 1000-sample blocks", noArray, 1000 },
        { "urid:map only, 333-sample blocks", mapOnly, 333 },
        { "no maximum block length, 4096-sample blocks", withMaxBlock (std::nullopt), 4096 },
        { "a zero maximum block length", withMaxBlock (0), 700 },
        { "a negative maximum block length", withMaxBlock (-5), 700 },
        { "64 announced, 9600-sample blocks", withMaxBlock (64), 9600 },
        { "no bounded block length, 2048-sample blocks", noBound, 2048 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Lv2Instance plugin (builtModule(), 48000.0, static_cast<uint32_t> (c.blockSize), c.setup);
        ASSERT_TRUE (plugin.isInstantiated());
        setControls (plugin, middle);
        const auto out = render (plugin, signal, c.blockSize);
        ASSERT_TRUE (allFinite (out));
        EXPECT_TRUE (out == expected);
    }

    // The knobs matter in such a host too: the same settings, other sound than the defaults'.
    Lv2Instance bare (builtModule(), 48000.0, 512, Lv2HostSetup::bare());
    EXPECT_FALSE (render (bare, signal, 512) == expected);
}

TEST (Lv2Module, RefusesASampleRateItCannotRunAt)
{
    for (const auto rate : { 0.0, -48000.0, static_cast<double> (notANumber), static_cast<double> (infinity) })
    {
        Lv2Instance plugin (builtModule(), rate, 512, Lv2HostSetup::full (512));
        EXPECT_FALSE (plugin.isInstantiated()) << rate;
    }
}

// Blocks far longer than the host announced go through in pieces, without allocating on the
// audio thread.
TEST (Lv2Module, LongBlocksAllocateNothingOnTheAudioThread)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build (sanitizer)";

    const Signal signal (16384);

    for (const auto announced : std::initializer_list<std::optional<int32_t>> { 64, 512, std::nullopt })
    {
        SCOPED_TRACE (announced.value_or (-1));
        auto setup = Lv2HostSetup::full (512);
        setup.announcedMaxBlockLength = announced;
        Lv2Instance plugin (builtModule(), 48000.0, 16384, setup);
        ASSERT_TRUE (plugin.isInstantiated());
        setControls (plugin, middle);
        plugin.run (signal.left.data(), signal.right.data(), 16); // the first run may set things up

        for (const auto length : { 16384u, 777u, 1u, 16384u })
        {
            AllocationCounter counter;
            plugin.run (signal.left.data(), signal.right.data(), length);
            EXPECT_EQ (counter.count(), 0) << length << "-sample block";
        }
    }
}
