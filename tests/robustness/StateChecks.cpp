/*
 * Checks what loading arbitrary stored bytes does to the product in three forms: the processor
 * itself, the built VST3 component through PluginInstance, and the built LV2 module through
 * Lv2Instance. Each check loads the bytes and requires every parameter value to be finite and in
 * range. Only when the bytes are exactly what the product would write back does it also save,
 * reload and compare the values. The helpers read plain values in allParameterIDs order, test text
 * for plain ASCII and find the entry the framework binds to each parameter.
 */
#include "StateChecks.h"

#include "Lv2Module.h"
#include "PluginProcessor.h"
#include "Vst3Module.h"

#include <lv2/atom/atom.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The five processor parameters checked, in the order used by every value array here; the LV2
// check also expects the plug-in to hold exactly this many values.
constexpr std::array<const char*, 5> allParameterIDs { ParameterIDs::preampEnabled, ParameterIDs::mix,
                                                       ParameterIDs::input, ParameterIDs::output,
                                                       ParameterIDs::scale };

// Snapshots each parameter's plain value from its atomic raw value, in allParameterIDs order, so
// that two snapshots compare with a single ==.
std::array<float, allParameterIDs.size()> plainValues (PreampAudioProcessor& processor)
{
    std::array<float, allParameterIDs.size()> values {};

    for (size_t i = 0; i < allParameterIDs.size(); ++i)
        values[i] = processor.apvts.getRawParameterValue (allParameterIDs[i])->load();

    return values;
}

// Walks the UTF-8 bytes up to the terminating zero; any byte of 0x80 or more means non-ASCII, so a
// two-byte character such as 0xC3 0xA9 fails on its first byte.
bool isValidText (const juce::String& text)
{
    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
        if (static_cast<unsigned char> (*c) >= 0x80)
            return false;

    return true;
}

// Whether every type, property name and text value in the tree is plain ASCII, as in every state
// the product writes. The framework's reader and writer do not agree on broken UTF-8 (and its
// validity check lets some through), so only such trees can be expected to read back the same
// after a save.
bool allTextIsValid (const juce::ValueTree& tree)
{
    if (! isValidText (tree.getType().toString()))
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);

        // Only string values carry text to check; numbers and other value kinds pass.
        if (! isValidText (name.toString()) || (value.isString() && ! isValidText (value.toString())))
            return false;
    }

    // Recurses through every child, so one non-ASCII name at any depth rejects the whole tree.
    for (const auto& child : tree)
        if (! allTextIsValid (child))
            return false;

    return true;
}

// The framework binds each parameter to the last direct child carrying its "id".
juce::ValueTree lastEntryFor (const juce::ValueTree& tree, const char* parameterID)
{
    // Stays an invalid tree when no child matches, so the caller's hasProperty check is then
    // false.
    juce::ValueTree found;

    // Keeps overwriting on each match, so with duplicate ids the last one wins.
    for (const auto& entry : tree)
        if (entry.getProperty ("id").toString() == parameterID)
            found = entry;

    return found;
}

// Builds messages such as "mix is out of range: 5.000000"; std::to_string prints six decimals.
std::string describe (const char* parameterID, const char* what, double value)
{
    return std::string (parameterID) + " " + what + " " + std::to_string (value);
}
} // namespace

std::string loadAndCheckProcessorState (PreampAudioProcessor& processor, PreampAudioProcessor& reloaded,
                                        const uint8_t* data, size_t size)
{
    // setStateInformation takes an int, so longer inputs are cut to INT_MAX, and readFromData
    // below gets the same clamped size so both readers see the same bytes.
    size = std::min (size, static_cast<size_t> (std::numeric_limits<int>::max()));
    // A ValueTree copy refers to the same underlying tree and == compares that identity, so the
    // later comparisons tell whether the load replaced the tree, not whether its contents changed.
    const auto stateBefore = processor.apvts.state;
    const auto valuesBefore = plainValues (processor);

    processor.setStateInformation (data, static_cast<int> (size));

    // Reads the bytes independently, as the tree the processor should have adopted.
    const auto expected = juce::ValueTree::readFromData (data, size);

    // With no readable tree, the load must leave both the tree object and every value untouched.
    if (! expected.isValid())
    {
        if (processor.apvts.state != stateBefore || plainValues (processor) != valuesBefore)
            return "bytes without a tree changed the state";

        return {};
    }

    // A readable tree must both replace the tree object and carry the type read from the bytes.
    if (processor.apvts.state == stateBefore || processor.apvts.state.getType() != expected.getType())
        return "a readable tree of type '" + expected.getType().toString().toStdString() + "' did not replace the state";

    const auto valuesAfter = plainValues (processor);

    for (size_t i = 0; i < allParameterIDs.size(); ++i)
    {
        const auto* id = allParameterIDs[i];
        const auto& range = processor.apvts.getParameterRange (id);
        const auto value = valuesAfter[i];
        // The normalised value is checked apart from the plain one, since each comes from a
        // separate call and either could be out of 0..1.
        const auto normalised = processor.apvts.getParameter (id)->getValue();

        if (! std::isfinite (value) || value < range.start || value > range.end)
            return describe (id, "is out of range:", value);

        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            return describe (id, "has normalised value", normalised);

        // Inspects the entry the framework binds, so a duplicate earlier entry with a bad value
        // does not count.
        const auto entry = lastEntryFor (expected, id);

        // A stored NaN or infinity must not be taken: the parameter has to keep exactly its value
        // from before the load.
        if (entry.hasProperty ("value") && ! std::isfinite (static_cast<double> (entry.getProperty ("value")))
            && ! juce::exactlyEqual (value, valuesBefore[i]))
            return describe (id, "took a non-finite stored value and became", value);
    }

    // Only a well-formed tree (one that the writer would produce byte for byte, with valid text)
    // must survive a save and reload unchanged: damaged names can read back as other names.
    juce::MemoryOutputStream rewritten;
    expected.writeToStream (rewritten);

    // Only the rewritten length is compared, so trailing bytes after a well-formed tree still
    // count; the tree must also be all ASCII.
    if (rewritten.getDataSize() > size || std::memcmp (rewritten.getData(), data, rewritten.getDataSize()) != 0
        || ! allTextIsValid (expected))
        return {};

    juce::MemoryBlock saved;
    // Saves from the loaded processor and loads into the second one, so the reload starts from a
    // separate instance.
    processor.getStateInformation (saved);
    reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    // On a mismatch the message lists every parameter as before -> after, not only those that
    // differ.
    if (const auto valuesReloaded = plainValues (reloaded); valuesReloaded != valuesAfter)
    {
        std::string values;

        for (size_t i = 0; i < allParameterIDs.size(); ++i)
            values += std::string (" ") + allParameterIDs[i] + " " + std::to_string (valuesAfter[i]) + " -> "
                    + std::to_string (valuesReloaded[i]);

        return "saving and loading again changed the values:" + values;
    }

    return {};
}

// Reads each index's info and then the normalised value by its id; indices whose info lookup fails
// are skipped, so the result can be shorter than the parameter count.
std::vector<double> normalisedParameterValues (PluginInstance& plugin)
{
    std::vector<double> values;

    for (Steinberg::int32 i = 0; i < plugin.controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};

        if (plugin.controller->getParameterInfo (i, info) == Steinberg::kResultOk)
            values.push_back (plugin.controller->getParamNormalized (info.id));
    }

    return values;
}

std::string loadAndCheckComponentState (PluginInstance& plugin, const uint8_t* data, size_t size)
{
    // The load's result is ignored here: a refused load must still leave every parameter sane.
    plugin.loadComponentState ({ data, data + size });

    const auto valuesAfterLoad = normalisedParameterValues (plugin);

    // The host must see exactly six parameters after any load, and a different count is reported
    // before any value is checked.
    if (valuesAfterLoad.size() != 6)
        return "the host sees " + std::to_string (valuesAfterLoad.size()) + " parameters, not 6";

    for (size_t i = 0; i < valuesAfterLoad.size(); ++i)
        if (! std::isfinite (valuesAfterLoad[i]) || valuesAfterLoad[i] < 0.0 || valuesAfterLoad[i] > 1.0)
            return "parameter " + std::to_string (i) + " has normalised value " + std::to_string (valuesAfterLoad[i]);

    const auto saved = plugin.saveComponentState();

    if (saved.empty())
        return "the component saved no state";

    // As for the processor: only well-formed state, which the component saves back byte for byte,
    // must survive a save and reload unchanged.
    if (saved != std::vector<char> (data, data + size))
        return {};

    // Its own saved bytes must load and give the same normalised values, compared as doubles for
    // exact equality.
    if (! plugin.loadComponentState (saved))
        return "the component refused its own saved state";

    if (normalisedParameterValues (plugin) != valuesAfterLoad)
        return "saving and loading again changed the values";

    return {};
}

std::string loadAndCheckLv2State (Lv2Instance& plugin, const uint8_t* data, size_t size)
{
    // Kept as chars both for restoreState and for the byte-for-byte comparison with the saved
    // state below; the restore's result is not checked, since damaged text may be refused.
    const std::vector<char> bytes (data, data + size);
    plugin.restoreState (bytes, LV2_ATOM__String);

    const auto values = plugin.heldValues();

    if (values.size() != allParameterIDs.size())
        return "the plug-in holds " + std::to_string (values.size()) + " values, not "
             + std::to_string (allParameterIDs.size());

    // Built once on the first call, from a processor constructed only for its ranges, so later
    // inputs reuse them.
    static const auto ranges = []
    {
        const PreampAudioProcessor processor;
        std::array<juce::NormalisableRange<float>, allParameterIDs.size()> result;

        for (size_t i = 0; i < allParameterIDs.size(); ++i)
            result[i] = processor.apvts.getParameterRange (allParameterIDs[i]);

        return result;
    }();

    for (size_t i = 0; i < allParameterIDs.size(); ++i)
    {
        // Looks each value up by the parameter's LV2 URI; a missing key fails before any range
        // check.
        const auto it = values.find (lv2ParameterUri (allParameterIDs[i]));

        if (it == values.end())
            return std::string ("no value held for ") + allParameterIDs[i];

        if (! std::isfinite (it->second) || it->second < ranges[i].start || it->second > ranges[i].end)
            return describe (allParameterIDs[i], "is out of range:", it->second);
    }

    // 256 samples of a sine at 0.05 radians per sample and amplitude 0.5, so the input itself is
    // finite and within ±0.5.
    std::vector<float> tone (256);
    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] = 0.5f * std::sin (0.05f * static_cast<float> (n));

    // The same buffer feeds both inputs; both output channels are then checked for NaN or
    // infinity.
    plugin.run (tone.data(), tone.data(), static_cast<uint32_t> (tone.size()));

    for (const auto* channel : { &plugin.outputLeft(), &plugin.outputRight() })
        for (size_t n = 0; n < tone.size(); ++n)
            if (! std::isfinite ((*channel)[n]))
                return "non-finite output after the load";

    const auto saved = plugin.saveState();

    // The saved state must exist and carry the atom:String type it was restored with.
    if (! saved.has_value() || saved->type != LV2_ATOM__String)
        return "the plug-in stored no state text";

    // As for the processor: only well-formed state, which the plug-in saves back byte for byte,
    // must survive a save and reload unchanged.
    if (saved->bytes != bytes)
        return {};

    // Restoring its own saved bytes must report success and give an identical set of held values.
    if (plugin.restoreState (saved->bytes, saved->type) != LV2_STATE_SUCCESS)
        return "the plug-in refused its own saved state";

    if (plugin.heldValues() != values)
        return "saving and loading again changed the values";

    return {};
}

std::string builtLv2BundlePath()
{
    // The environment variable, when set, overrides the path built into the test.
    const auto* fromEnvironment = std::getenv ("QRV_LV2_BUNDLE");
    return fromEnvironment != nullptr ? fromEnvironment : QRV_LV2_BUNDLE;
}

std::string builtBundlePath()
{
    const auto* fromEnvironment = std::getenv ("QRV_VST3_BUNDLE");
    return fromEnvironment != nullptr ? fromEnvironment : QRV_VST3_BUNDLE;
}
