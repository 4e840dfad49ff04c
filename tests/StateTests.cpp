/*
 * Checks how PreampAudioProcessor saves and restores its parameters as a ValueTree blob: the
 * layout of a fresh save, round trips, appending to a given block, foreign, partial, unknown and
 * out-of-range entries, and bytes that are empty, truncated or damaged. Helpers read and write
 * parameters in plain units, wrap getStateInformation and setStateInformation, and turn trees into
 * blobs and back in ValueTree's binary stream form, so a test can build a blob by hand or inspect
 * what a save wrote. NonDefaultProcessor moves every parameter off its default, so a restore that
 * changes nothing or falls back to defaults shows up.
 */
#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <random>

namespace
{
// Every parameter id; a fresh save lists them sorted, not in this order.
const char* const allIds[] = { "preampEnabled", "mix", "input", "output", "scale" };

// Reads the atomic plain-unit value the tree keeps for the id, not the parameter's normalised
// value.
float plain (PreampAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Sets a value the way a host does, through 0..1 and setValueNotifyingHost, so snapping and
// clamping apply.
void setPlain (PreampAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A fresh block, because getStateInformation appends to what the block already holds.
juce::MemoryBlock save (PreampAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (PreampAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // false makes the stream write from the start of the block instead of after its contents.
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    // Flushing before returning makes sure every written byte is in the block.
    stream.flush();
    return block;
}

juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

// One entry in the form a save writes: type PARAM with id and value properties.
juce::ValueTree paramEntry (const char* id, double value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}

// A processor with every parameter away from its default.
struct NonDefaultProcessor
{
    NonDefaultProcessor()
    {
        setPlain (p, "preampEnabled", 0.0f);
        // 2.3 lies on mix's step of 0.1 and 1.0 is scale's upper end, so every value here is legal
        // and survives a round trip.
        setPlain (p, "mix", 2.3f);
        setPlain (p, "input", 7.0f);
        setPlain (p, "output", 3.0f);
        setPlain (p, "scale", 1.0f);
    }

    // Keyed by id, so comparisons ignore order.
    std::map<std::string, float> values()
    {
        std::map<std::string, float> result;
        for (auto* id : allIds)
            result[id] = plain (p, id);
        return result;
    }

    PreampAudioProcessor p;
};

// Checks both views after a load: each normalised value finite and within 0..1, each plain value
// finite and within its range.
void expectAllInRange (PreampAudioProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        const auto v = param->getValue();
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << param->getName (20) << " = " << v;
    }
    for (auto* id : allIds)
    {
        const auto range = p.apvts.getParameterRange (id);
        const auto v = plain (p, id);
        EXPECT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end) << id << " = " << v;
    }
}
} // namespace

TEST (State, FreshBlobHasRootXAndFiveEntriesInIdOrder)
{
    PreampAudioProcessor p;
    const auto tree = treeOf (save (p));

    // The root type is "X" with no properties, and the five children come sorted by id.
    EXPECT_EQ (tree.getType().toString(), "X");
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 5);

    const char* expectedOrder[] = { "input", "mix", "output", "preampEnabled", "scale" };
    // 0.65f is the float widened to double, so the comparison matches the float-rounded value the
    // parameter holds.
    const double expectedValue[] = { 0.0, 0.0, 0.0, 1.0, 0.65f };
    for (int i = 0; i < 5; ++i)
    {
        const auto child = tree.getChild (i);
        EXPECT_EQ (child.getType().toString(), "PARAM");
        EXPECT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child["id"].toString(), expectedOrder[i]);
        ASSERT_TRUE (child.hasProperty ("value"));
        EXPECT_DOUBLE_EQ ((double) child["value"], expectedValue[i]) << expectedOrder[i];
    }
}

TEST (State, RoundTripRestoresAllFiveValues)
{
    NonDefaultProcessor source;
    const auto blob = save (source.p);

    PreampAudioProcessor target;
    load (target, blob);

    for (auto* id : allIds)
        EXPECT_EQ (plain (target, id), plain (source.p, id)) << id;
    // The typed boolean handle follows the load too, and a second save reproduces the loaded bytes
    // exactly.
    EXPECT_FALSE (target.preampEnabledParameter->get());
    EXPECT_EQ (save (target), blob);
}

TEST (State, AChangeJustBeforeSavingIsInTheBlob)
{
    // The parameter tree copies values into its state on a timer; a save must not wait for it.
    PreampAudioProcessor p;
    setPlain (p, "input", 9.0f);
    const auto tree = treeOf (save (p));
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "input")["value"], 9.0);
}

TEST (State, SaveAppendsToTheGivenBlock)
{
    PreampAudioProcessor p;
    const auto plainBlob = save (p);

    juce::MemoryBlock block ("abc", 3);
    p.getStateInformation (block);
    // The three prefix bytes stay in place and the save follows them byte for byte.
    ASSERT_EQ (block.getSize(), 3 + plainBlob.getSize());
    EXPECT_EQ (memcmp (block.getData(), "abc", 3), 0);
    EXPECT_EQ (memcmp (static_cast<const char*> (block.getData()) + 3, plainBlob.getData(), plainBlob.getSize()), 0);
}

// A root of another type is accepted, its known entries are restored, and later saves keep that
// root type.
TEST (State, ForeignRootTypeWithKnownEntriesIsRestored)
{
    juce::ValueTree tree ("SomethingElse");
    tree.appendChild (paramEntry ("input", 5.0), nullptr);
    tree.appendChild (paramEntry ("scale", 1.0), nullptr);

    PreampAudioProcessor p;
    load (p, blobOf (tree));
    EXPECT_EQ (plain (p, "input"), 5.0f);
    EXPECT_EQ (plain (p, "scale"), 1.0f);
    EXPECT_EQ (treeOf (save (p)).getType().toString(), "SomethingElse");
}

TEST (State, MissingEntryKeepsTheValueAndIsAppended)
{
    PreampAudioProcessor p;
    setPlain (p, "mix", 1.5f);

    juce::ValueTree tree ("X");
    for (auto* id : { "input", "output", "preampEnabled", "scale" })
        tree.appendChild (paramEntry (id, 0.0), nullptr);
    load (p, blobOf (tree));

    // The entry missing from the loaded tree keeps the value set before, and the next save appends
    // it after the four loaded ones, at index 4.
    EXPECT_EQ (plain (p, "mix"), 1.5f);
    const auto saved = treeOf (save (p));
    ASSERT_EQ (saved.getNumChildren(), 5);
    EXPECT_EQ (saved.getChild (4)["id"].toString(), "mix");
    EXPECT_DOUBLE_EQ ((double) saved.getChild (4)["value"], 1.5);
}

TEST (State, EntryWithoutValueReturnsToTheDefault)
{
    PreampAudioProcessor p;
    setPlain (p, "mix", 3.0f);

    juce::ValueTree tree ("X");
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" } }), nullptr);
    load (p, blobOf (tree));
    // An entry with an id but no value resets mix to its default of 0 rather than keeping 3.
    EXPECT_EQ (plain (p, "mix"), 0.0f);
}

TEST (State, StoredValuesAreSnappedAndClamped)
{
    juce::ValueTree tree ("X");
    tree.appendChild (paramEntry ("mix", 2.34), nullptr);
    tree.appendChild (paramEntry ("output", 12.0), nullptr);
    tree.appendChild (paramEntry ("scale", 0.9), nullptr);

    PreampAudioProcessor p;
    load (p, blobOf (tree));
    // Stored values pass the same snapping as host changes: 2.34 becomes 2.3 (compared with
    // tolerance), 12 clamps to 10, and 0.9 goes to the nearer legal scale value, 1.0.
    EXPECT_FLOAT_EQ (plain (p, "mix"), 2.3f);
    EXPECT_EQ (plain (p, "output"), 10.0f);
    EXPECT_EQ (plain (p, "scale"), 1.0f);
}

TEST (State, UnknownChildrenSurviveLaterSaves)
{
    juce::ValueTree tree ("X");
    tree.appendChild (paramEntry ("notAParameter", 3.0), nullptr);

    PreampAudioProcessor p;
    load (p, blobOf (tree));
    // A child with an id that matches no parameter stays in the state and is written out again.
    EXPECT_TRUE (treeOf (save (p)).getChildWithProperty ("id", "notAParameter").isValid());
}

TEST (State, UnreadableBytesChangeNothing)
{
    struct Case { const char* label; std::vector<char> bytes; int size; };
    // Zero bytes, data beginning with a zero byte, and a negative size; null data with a positive
    // size follows below.
    const Case cases[] = {
        { "zero bytes", {}, 0 },
        { "first byte zero", { 0, 'X', 0, 1, 2, 3 }, 6 },
        { "negative size", { 'X', 0 }, -5 },
    };

    for (const auto& c : cases)
    {
        NonDefaultProcessor fixture;
        const auto before = save (fixture.p);
        // An empty vector is passed as a null pointer.
        fixture.p.setStateInformation (c.bytes.empty() ? nullptr : c.bytes.data(), c.size);
        EXPECT_EQ (save (fixture.p), before) << c.label;
    }

    NonDefaultProcessor fixture;
    const auto before = save (fixture.p);
    fixture.p.setStateInformation (nullptr, 100);
    EXPECT_EQ (save (fixture.p), before) << "null data";
}

TEST (State, TextWithoutZeroByteBecomesAnEmptyTreeOfThatType)
{
    NonDefaultProcessor fixture;
    const auto valuesBefore = fixture.values();

    const char text[] = "hello world";
    fixture.p.setStateInformation (text, (int) strlen (text));

    // The parameter values stay as they were, while the next save has the text as its root type
    // and still lists all five entries.
    EXPECT_EQ (fixture.values(), valuesBefore);
    const auto saved = treeOf (save (fixture.p));
    EXPECT_EQ (saved.getType().toString(), "hello world");
    EXPECT_EQ (saved.getNumChildren(), 5);
    for (auto* id : allIds)
        EXPECT_TRUE (saved.getChildWithProperty ("id", id).isValid()) << id;
}

TEST (State, EveryTruncationLoadsSafely)
{
    NonDefaultProcessor source;
    const auto blob = save (source.p);

    // Every prefix of a valid blob, from empty to complete, each loaded into a fresh processor.
    for (size_t length = 0; length <= blob.getSize(); ++length)
    {
        PreampAudioProcessor p;
        p.setStateInformation (blob.getData(), (int) length);
        expectAllInRange (p);
        // Stops at the first failing length and names it.
        if (HasFailure())
            FAIL() << "at length " << length;
    }
}

TEST (State, RandomlyDamagedBlobsLoadSafely)
{
    NonDefaultProcessor source;
    const auto blob = save (source.p);
    // A fixed seed repeats the same damage on every run.
    std::mt19937 rng (1234);

    for (int round = 0; round < 400; ++round)
    {
        juce::MemoryBlock damaged (blob);
        auto* bytes = static_cast<unsigned char*> (damaged.getData());
        // One to four bytes are overwritten with random values per round; positions may repeat.
        const int flips = 1 + (int) (rng() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[rng() % damaged.getSize()] = (unsigned char) rng();

        PreampAudioProcessor p;
        load (p, damaged);
        expectAllInRange (p);
        if (HasFailure())
            FAIL() << "in round " << round;
    }
}
