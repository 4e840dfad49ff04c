/*
 * Checks PreampAudioProcessor from the host's side: the parameter list against a table of ids,
 * names, ranges, steps and defaults, how values set in plain units snap and clamp, which bus
 * layouts it takes, its fixed host answers and its single program. Each test builds its own
 * processor, so nothing set in one test reaches another.
 */
#include <set>
#include <stdexcept>
#include <PluginProcessor.h>
#include <gtest/gtest.h>

namespace
{
// One expected parameter: id, display name, plain range start and end, step, plain default, and
// whether it must be a boolean parameter.
struct ParameterRow
{
    const char* id;
    const char* name;
    // With scale's step of 0.35 over 0.65 to 1.0, only the two ends are legal values.
    float start, end, step, defaultValue;
    bool isBool;
};

// Host index order.
const ParameterRow parameterTable[] = {
    { "preampEnabled", "E", 0.0f, 1.0f, 1.0f, 1.0f, true },
    { "mix", "M", 0.0f, 4.0f, 0.1f, 0.0f, false },
    { "input", "I", 0.0f, 10.0f, 1.0f, 0.0f, false },
    { "output", "O", 0.0f, 10.0f, 1.0f, 0.0f, false },
    { "scale", "S", 0.65f, 1.0f, 0.35f, 0.65f, false },
};

juce::RangedAudioParameter& parameter (PreampAudioProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    // Throwing turns an unknown id into a test failure that names the id.
    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *param;
}

// A fresh processor per call keeps earlier settings out of the result; the value goes to 0..1 and
// back, and the parameter snaps it to its step and clamps it to its range on the way, e.g. mix
// 2.34 comes back as 2.3.
float plainValueAfterSetting (const char* id, float plain)
{
    PreampAudioProcessor p;
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
    return param.convertFrom0to1 (param.getValue());
}
} // namespace

// Compares the host-visible list index by index with parameterTable, so both the order and every
// attribute are fixed.
TEST (Parameters, HostSeesTheTableInOrder)
{
    PreampAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        // Each entry must be a ranged parameter before its range is read; ASSERT ends the test
        // here because the remaining checks would use the null pointer.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The boolean flag must agree with the concrete type: the preampEnabled row must be an
        // AudioParameterBool and the others must not.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr, row.isBool);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        if (! row.isBool)
        {
            EXPECT_EQ (range.interval, row.step);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
        }
        // Both the declared default and the current value must equal the table default, so a fresh
        // processor starts at its defaults.
        EXPECT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        EXPECT_EQ (ranged->convertFrom0to1 (ranged->getValue()), row.defaultValue);
    }
}

// The typed handle must be the same object the tree returns for its id, and it starts true,
// matching the default of 1.
TEST (Parameters, TypedHandlesPointIntoTheTree)
{
    PreampAudioProcessor p;
    ASSERT_NE (p.preampEnabledParameter, nullptr);
    EXPECT_EQ (p.preampEnabledParameter, p.apvts.getParameter ("preampEnabled"));
    EXPECT_TRUE (p.preampEnabledParameter->get());
}

struct SnapCase
{
    const char* id;
    float given, expected;
};

class ParameterSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P (ParameterSnapping, SnapsToTheStepAndClampsToTheRange)
{
    const auto c = GetParam();
    EXPECT_FLOAT_EQ (plainValueAfterSetting (c.id, c.given), c.expected) << c.id << " set to " << c.given;
}

// Worked cases: input 3.6 rounds up to 4 and 3.4 down to 3 on a step of 1; scale 0.7 lies nearer
// 0.65 and 0.9 nearer 1.0, so each goes to the closer legal value; 12, -3, -1 and 2.0 clamp to the
// range ends.
INSTANTIATE_TEST_SUITE_P (Table, ParameterSnapping,
                          ::testing::Values (SnapCase { "mix", 2.34f, 2.3f },
                                             SnapCase { "mix", 4.0f, 4.0f },
                                             SnapCase { "mix", -1.0f, 0.0f },
                                             SnapCase { "input", 3.6f, 4.0f },
                                             SnapCase { "input", 3.4f, 3.0f },
                                             SnapCase { "output", 12.0f, 10.0f },
                                             SnapCase { "output", -3.0f, 0.0f },
                                             SnapCase { "scale", 0.7f, 0.65f },
                                             SnapCase { "scale", 0.9f, 1.0f },
                                             SnapCase { "scale", 2.0f, 1.0f }));

TEST (Parameters, NormalisedEndsOfScale)
{
    PreampAudioProcessor p;
    auto& scale = parameter (p, "scale");
    // Normalised 0 and 1 must land exactly on the range ends, compared without tolerance.
    EXPECT_EQ (scale.convertFrom0to1 (0.0f), 0.65f);
    EXPECT_EQ (scale.convertFrom0to1 (1.0f), 1.0f);
}

// Counts the distinct plain values reached from 1001 evenly spaced normalised points, both ends
// included: mix gives (4 - 0) / 0.1 + 1 = 41, input and output (10 - 0) / 1 + 1 = 11, and scale 2.
TEST (Parameters, LegalValueCounts)
{
    struct Row { const char* id; int count; };
    for (auto row : { Row { "mix", 41 }, Row { "input", 11 }, Row { "output", 11 }, Row { "scale", 2 } })
    {
        PreampAudioProcessor p;
        auto& param = parameter (p, row.id);
        std::set<float> values;
        for (int i = 0; i <= 1000; ++i)
            values.insert (param.convertFrom0to1 (param.convertTo0to1 (param.convertFrom0to1 ((float) i / 1000.0f))));
        EXPECT_EQ ((int) values.size(), row.count) << row.id;
    }
}

// ---------------------------------------------------------------------------------------------
namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    const char* label;
    Set in, out;
    bool supported;
};

// Only matching mono/mono and stereo/stereo pairs expect true; mismatched, disabled, discrete and
// multichannel layouts expect false.
const LayoutCase layoutTable[] = {
    { "mono/mono", Set::mono(), Set::mono(), true },
    { "stereo/stereo", Set::stereo(), Set::stereo(), true },
    { "mono/stereo", Set::mono(), Set::stereo(), false },
    { "stereo/mono", Set::stereo(), Set::mono(), false },
    { "disabled/disabled", Set::disabled(), Set::disabled(), false },
    { "discrete 2/discrete 2", Set::discreteChannels (2), Set::discreteChannels (2), false },
    { "5.1/5.1", Set::create5point1(), Set::create5point1(), false },
    { "LCR/LCR", Set::createLCR(), Set::createLCR(), false },
};
} // namespace

// checkBusesLayoutSupported is a const query that applies nothing, so one processor serves every
// row.
TEST (BusLayouts, OnlyMatchingMonoOrStereoIsSupported)
{
    PreampAudioProcessor p;
    for (const auto& c : layoutTable)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported) << c.label;
    }
}

// A layout with no input and no output bus at all must be refused.
TEST (BusLayouts, LayoutWithoutBusesIsRefused)
{
    PreampAudioProcessor p;
    EXPECT_FALSE (p.checkBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));
}

TEST (BusLayouts, DefaultIsNamedStereoInAndOut)
{
    PreampAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "I");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "O");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
    // No bus can be added or removed, so the count stays at one input and one output.
    EXPECT_FALSE (p.canAddBus (true));
    EXPECT_FALSE (p.canRemoveBus (false));
}

TEST (BusLayouts, MonoCanBeApplied)
{
    PreampAudioProcessor p;
    // Unlike the check above, setBusesLayout applies the layout, so the channel totals drop to
    // one; the mismatched pair is then refused.
    EXPECT_TRUE (p.setBusesLayout ({ { Set::mono() }, { Set::mono() } }));
    EXPECT_EQ (p.getTotalNumInputChannels(), 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
    EXPECT_FALSE (p.setBusesLayout ({ { Set::mono() }, { Set::stereo() } }));
}

// ---------------------------------------------------------------------------------------------
TEST (HostAnswers, NameTailLatencyMidiEditor)
{
    PreampAudioProcessor p;
    EXPECT_EQ (p.getName(), "X");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // No bypass parameter is exposed to the host.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
}

TEST (HostAnswers, LatencyStaysZeroAfterPreparing)
{
    PreampAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 512);
    // Prepared at 48 kHz with 512-sample blocks, the processor still reports no latency;
    // releaseResources ends the prepared state.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 0);
    p.releaseResources();
}

TEST (Programs, OneNamedProgramThatCannotChange)
{
    PreampAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Out-of-range indices (-1, 3, 5) and the valid 0 alike read back "Default", and neither
    // selecting a program nor renaming one changes what is reported.
    for (int index : { -1, 0, 3, 5 })
    {
        EXPECT_EQ (p.getProgramName (index), "Default") << index;
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 0) << index;
        p.changeProgramName (index, "renamed");
        EXPECT_EQ (p.getProgramName (index), "Default") << index;
    }
}
