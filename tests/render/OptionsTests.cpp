// The command line: what is accepted, what is refused and with which words, and how values are
// moved onto the plug-in's grid.

#include "Options.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Args = std::vector<std::string>;

// A command line that must be refused, and a phrase its error has to contain.
struct Refusal
{
    Args args;
    const char* mustMention; // the valid range or choices
};

// Lets gtest print a failing case as its arguments.
void PrintTo (const Refusal& r, std::ostream* os)
{
    for (const auto& a : r.args)
        *os << a << ' ';
}

class OptionRefusals : public ::testing::TestWithParam<Refusal> {};

// Only requires some error containing the phrase. The rest of the wording is not pinned.
TEST_P (OptionRefusals, AreRefusedNamingWhatIsAllowed)
{
    const auto parsed = parseOptions (GetParam().args);
    ASSERT_FALSE (parsed.error.empty());
    EXPECT_NE (parsed.error.find (GetParam().mustMention), std::string::npos) << parsed.error;
}

// The cases are out-of-range, nan, unit-suffixed and empty "=" values, bad choices, an unknown
// option, a missing value, conflicting or absent outputs, a repeated option and flags given a
// value. The lambda names each case by its index, because the arguments hold characters not
// allowed in gtest names.
INSTANTIATE_TEST_SUITE_P (
    Table, OptionRefusals,
    ::testing::Values (
        Refusal { { "--eq", "4.1", "a.wav", "-d", "o" }, "--eq takes 0.0 to 4.0 in steps of 0.1" },
        Refusal { { "--eq", "-0.01", "a.wav", "-d", "o" }, "0.0 to 4.0" },
        Refusal { { "--eq", "nan", "a.wav", "-d", "o" }, "0.0 to 4.0" },
        Refusal { { "--input", "11", "a.wav", "-d", "o" }, "--input takes 0 to 10 dB in steps of 1" },
        Refusal { { "--input", "3dB", "a.wav", "-d", "o" }, "0 to 10 dB" },
        Refusal { { "--output", "-1", "a.wav", "-d", "o" }, "--output takes 0 to 10 dB" },
        Refusal { { "--output=", "a.wav", "-d", "o" }, "0 to 10 dB" },
        Refusal { { "--tube", "yes", "a.wav", "-d", "o" }, "on or off" },
        Refusal { { "--bits", "8", "a.wav", "-d", "o" }, "16, 24 or 32f" },
        Refusal { { "--jobs", "0", "a.wav", "-d", "o" }, "from 1 to 256" },
        Refusal { { "--jobs", "2.5", "a.wav", "-d", "o" }, "from 1 to 256" },
        Refusal { { "--gain", "3", "a.wav", "-d", "o" }, "unknown option --gain" },
        Refusal { { "--eq" }, "--eq needs a value" },
        Refusal { { "a.wav", "b.wav", "-o", "x.wav" }, "use -d OUTDIR" },
        Refusal { { "a.wav", "-o", "x.wav", "-d", "o" }, "not both" },
        Refusal { { "a.wav" }, "-o OUTPUT (one input) or -d OUTDIR" },
        Refusal { { "-d", "o", "-d", "p", "a.wav" }, "given twice" },
        Refusal { { "--force=yes", "a.wav", "-d", "o" }, "takes no value" },
        Refusal { { "--true-peak-input=1", "a.wav", "-d", "o" }, "takes no value" }),
    [] (const ::testing::TestParamInfo<Refusal>& row) { return "case" + std::to_string (row.index); });

// Mixes "--name value", "--name=value" and the short flags. "--" ends the options, so "-odd.wav"
// is taken as an input. Every value already lies on the grid, so snapped stays empty.
TEST (Options, ReadsEveryOptionInBothSpellings)
{
    const auto parsed = parseOptions ({ "--tube", "off", "--eq=2.5", "--input", "7", "--output=3", "--bits", "24",
                                        "-j", "3", "-f", "-q", "--sample-peak", "--true-peak-input", "--preset", "Gentle Warmth", "--plugin", "p.vst3",
                                        "a.wav", "-d", "out", "--", "-odd.wav" });
    ASSERT_EQ (parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ (o.tube, false);
    EXPECT_EQ (o.eq, 2.5f);
    EXPECT_EQ (o.inputDb, 7.0f);
    EXPECT_EQ (o.outputDb, 3.0f);
    EXPECT_EQ (o.bits, BitDepth::int24);
    EXPECT_EQ (o.jobs, 3);
    EXPECT_TRUE (o.force);
    EXPECT_TRUE (o.quiet);
    EXPECT_TRUE (o.samplePeak);
    EXPECT_TRUE (o.truePeakInput);
    EXPECT_EQ (o.preset, "Gentle Warmth");
    EXPECT_EQ (o.plugin, "p.vst3");
    EXPECT_EQ (o.outputDir, "out");
    EXPECT_EQ (o.inputs, (Args { "a.wav", "-odd.wav" }));
    EXPECT_TRUE (o.snapped.empty());
}

TEST (Options, ReadsTheBatchOptionsAndRefusesThemMisused)
{
    // "-" is accepted as the list path, "-0" sets nulSeparated, and no inputs are needed when a
    // list is given.
    const auto parsed = parseOptions ({ "--skip-done", "--files-from=-", "-0", "--shard", "3/8", "--report", "r.jsonl",
                                        "--quality", "192k", "-d", "out" });
    ASSERT_EQ (parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_TRUE (o.skipDone);
    EXPECT_EQ (o.filesFrom, "-");
    EXPECT_TRUE (o.nulSeparated);
    EXPECT_EQ (o.shard.index, 3);
    EXPECT_EQ (o.shard.count, 8);
    EXPECT_EQ (o.report, "r.jsonl");
    EXPECT_EQ (o.quality.kbps, 192);
    EXPECT_TRUE (o.inputs.empty());

    // Among these, "--null" is refused without "--files-from", and an empty "--report" counts as
    // no value.
    const std::pair<Args, const char*> refusals[] = {
        { { "--shard", "9/8", "a.wav", "-d", "o" }, "--shard takes K/N" },
        { { "--quality", "loud", "a.wav", "-d", "o" }, "--quality takes a bit rate" },
        { { "--files-from", "list", "-o", "x.wav" }, "--files-from needs -d OUTDIR" },
        { { "--files-from", "a", "--files-from", "b", "-d", "o" }, "given twice" },
        { { "--report", "", "a.wav", "-d", "o" }, "--report needs a value" },
        { { "--null", "a.wav", "-d", "o" }, "--null reads the list of --files-from" },
        { { "--skip-done=yes", "a.wav", "-d", "o" }, "takes no value" },
    };
    for (const auto& [args, mustMention] : refusals)
    {
        const auto refused = parseOptions (args);
        // If parsing gives no error, find on the empty string returns npos and the check fails.
        EXPECT_NE (refused.error.find (mustMention), std::string::npos) << mustMention << ": " << refused.error;
    }
}

TEST (Options, NoInputNeedsNoOutputAndHelpNeedsNothing)
{
    // No arguments at all is not an error. "--help" and "--version" need neither inputs nor an
    // output.
    EXPECT_EQ (parseOptions ({}).error, "");
    EXPECT_TRUE (parseOptions ({ "--help" }).options.help);
    EXPECT_TRUE (parseOptions ({ "--version" }).options.version);
}

TEST (Options, MeasureTheInputsSamplePeakAndTheOutputsTruePeakByDefault)
{
    // With neither peak flag given, both stay false.
    const auto o = parseOptions ({ "a.wav", "-d", "o" }).options;
    EXPECT_FALSE (o.truePeakInput);
    EXPECT_FALSE (o.samplePeak);
}

// One option, its text as typed, the value expected after snapping, and whether a snap note is
// expected.
struct Snap
{
    const char* option;
    const char* given;
    float expected;
    bool reported;
};

void PrintTo (const Snap& s, std::ostream* os) { *os << s.option << ' ' << s.given; }

class Snapping : public ::testing::TestWithParam<Snap> {};

TEST_P (Snapping, MovesValuesOntoThePluginsGridAndSaysSo)
{
    const auto& s = GetParam();
    const auto parsed = parseOptions ({ s.option, s.given, "a.wav", "-d", "o" });
    ASSERT_EQ (parsed.error, "");
    const auto& o = parsed.options;
    // Picks the parsed field for the option. Each is optional and must be set once the option is
    // given.
    const auto value = std::string (s.option) == "--eq" ? o.eq : std::string (s.option) == "--input" ? o.inputDb : o.outputDb;
    ASSERT_TRUE (value.has_value());
    EXPECT_FLOAT_EQ (*value, s.expected);
    ASSERT_EQ (o.snapped.size(), s.reported ? 1u : 0u);
    if (s.reported)
    {
        // The note starts with the text as typed, e.g. "2.34 snapped to".
        EXPECT_NE (o.snapped[0].find (std::string (s.given) + " snapped to"), std::string::npos) << o.snapped[0];
    }
}

std::string snapName (const ::testing::TestParamInfo<Snap>& info)
{
    // Drops the leading "--" and turns dots into underscores: "--eq", "2.34" becomes "eq_2_34".
    std::string name = std::string (info.param.option + 2) + "_" + info.param.given;
    std::replace (name.begin(), name.end(), '.', '_');
    return name;
}

// EQ snaps to steps of 0.1: 2.34 gives 2.3, 2.36 gives 2.4, 3.9999 gives 4.0, and 1.7 is left with
// no note. Input and output snap to whole dB: 6.5 gives 7 and 0.4 gives 0, while 10 is left alone.
INSTANTIATE_TEST_SUITE_P (Table, Snapping,
                          ::testing::Values (Snap { "--eq", "2.34", 2.3f, true },
                                             Snap { "--eq", "2.36", 2.4f, true },
                                             Snap { "--eq", "3.9999", 4.0f, true },
                                             Snap { "--eq", "1.7", 1.7f, false },
                                             Snap { "--input", "6.5", 7.0f, true },
                                             Snap { "--input", "10", 10.0f, false },
                                             Snap { "--output", "0.4", 0.0f, true }),
                          snapName);

TEST (Knobs, TheGridIsThePluginsOwn)
{
    EXPECT_FLOAT_EQ (snapToGrid (ParameterTable::mix, 2.34f), 2.3f);
    // A grid value survives the round trip through the normalised scale unchanged.
    EXPECT_FLOAT_EQ (fromNormalised (ParameterTable::mix, toNormalised (ParameterTable::mix, 2.3f)), 2.3f);
    // 7 dB normalises to 0.7, a linear 0 to 10 dB range.
    EXPECT_FLOAT_EQ (toNormalised (ParameterTable::input, 7.0f), 0.7f);
    EXPECT_EQ (describe ({ false, 2.3f, 7.0f, 3.0f }), "TUBE off, EQ 2.3, INPUT 7 dB, OUTPUT 3 dB");
}
} // namespace
