#include "StateChecks.h"

#include "PluginProcessor.h"
#include "Vst3Module.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr std::array<const char*, 5> allParameterIDs { ParameterIDs::preampEnabled, ParameterIDs::mix,
                                                       ParameterIDs::input, ParameterIDs::output,
                                                       ParameterIDs::scale };

std::array<float, allParameterIDs.size()> plainValues (PreampAudioProcessor& processor)
{
    std::array<float, allParameterIDs.size()> values {};

    for (size_t i = 0; i < allParameterIDs.size(); ++i)
        values[i] = processor.apvts.getRawParameterValue (allParameterIDs[i])->load();

    return values;
}

// The framework binds each parameter to the last direct child carrying its "id".
juce::ValueTree lastEntryFor (const juce::ValueTree& tree, const char* parameterID)
{
    juce::ValueTree found;

    for (const auto& entry : tree)
        if (entry.getProperty ("id").toString() == parameterID)
            found = entry;

    return found;
}

std::string describe (const char* parameterID, const char* what, double value)
{
    return std::string (parameterID) + " " + what + " " + std::to_string (value);
}
} // namespace

std::string loadAndCheckProcessorState (PreampAudioProcessor& processor, PreampAudioProcessor& reloaded,
                                        const uint8_t* data, size_t size)
{
    size = std::min (size, static_cast<size_t> (std::numeric_limits<int>::max()));
    const auto stateBefore = processor.apvts.state;
    const auto valuesBefore = plainValues (processor);

    processor.setStateInformation (data, static_cast<int> (size));

    const auto expected = juce::ValueTree::readFromData (data, size);

    if (! expected.isValid())
    {
        if (processor.apvts.state != stateBefore || plainValues (processor) != valuesBefore)
            return "bytes without a tree changed the state";

        return {};
    }

    if (processor.apvts.state == stateBefore || processor.apvts.state.getType() != expected.getType())
        return "a readable tree of type '" + expected.getType().toString().toStdString() + "' did not replace the state";

    const auto valuesAfter = plainValues (processor);

    for (size_t i = 0; i < allParameterIDs.size(); ++i)
    {
        const auto* id = allParameterIDs[i];
        const auto& range = processor.apvts.getParameterRange (id);
        const auto value = valuesAfter[i];
        const auto normalised = processor.apvts.getParameter (id)->getValue();

        if (! std::isfinite (value) || value < range.start || value > range.end)
            return describe (id, "is out of range:", value);

        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            return describe (id, "has normalised value", normalised);

        const auto entry = lastEntryFor (expected, id);

        if (entry.hasProperty ("value") && ! std::isfinite (static_cast<double> (entry.getProperty ("value")))
            && ! juce::exactlyEqual (value, valuesBefore[i]))
            return describe (id, "took a non-finite stored value and became", value);
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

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
    plugin.loadComponentState ({ data, data + size });

    const auto valuesAfterLoad = normalisedParameterValues (plugin);

    if (valuesAfterLoad.size() != 6)
        return "the host sees " + std::to_string (valuesAfterLoad.size()) + " parameters, not 6";

    for (size_t i = 0; i < valuesAfterLoad.size(); ++i)
        if (! std::isfinite (valuesAfterLoad[i]) || valuesAfterLoad[i] < 0.0 || valuesAfterLoad[i] > 1.0)
            return "parameter " + std::to_string (i) + " has normalised value " + std::to_string (valuesAfterLoad[i]);

    const auto saved = plugin.saveComponentState();

    if (saved.empty())
        return "the component saved no state";

    if (! plugin.loadComponentState (saved))
        return "the component refused its own saved state";

    if (normalisedParameterValues (plugin) != valuesAfterLoad)
        return "saving and loading again changed the values";

    return {};
}

std::string builtBundlePath()
{
    const auto* fromEnvironment = std::getenv ("QRV_VST3_BUNDLE");
    return fromEnvironment != nullptr ? fromEnvironment : QRV_VST3_BUNDLE;
}
