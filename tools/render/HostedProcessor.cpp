/*
 * Runs a hosted plug-in instance as a render job's block processor, and maps the four knob
 * settings to and from the instance's normalised parameters. prepare() first fixes a bus layout,
 * then pushes the knob values through applyKnobs, and only then prepares the instance. After that,
 * process() wraps the caller's channel pointers in a buffer and hands them to processBlock with an
 * empty MIDI buffer. The destructor releases resources only when prepare got as far as
 * prepareToPlay.
 */
#include "HostedProcessor.h"

#include <PluginHost.h>

namespace
{
// A parameter found by the name the plug-in gives hosts; range converts between knob units and the
// normalised 0..1 value.
struct KnobParameter
{
    const char* hostName;
    const ParameterTable::Stepped* range; // null: the switch
};

// The switch has no range: it is sent as 0 or 1, and it reads back as on at 0.5 or above.
constexpr KnobParameter tubeParameter { ParameterTable::preampEnabledHostName, nullptr };
constexpr KnobParameter eqParameter { ParameterTable::mix.hostName, &ParameterTable::mix };
constexpr KnobParameter inputParameter { ParameterTable::input.hostName, &ParameterTable::input };
constexpr KnobParameter outputParameter { ParameterTable::output.hostName, &ParameterTable::output };
} // namespace

bool applyKnobs (juce::AudioPluginInstance& plugin, const KnobSettings& s, juce::String& error)
{
    // toNormalised clamps, so a knob value outside its range is sent as that range's end.
    const std::pair<KnobParameter, float> values[] = {
        { tubeParameter, s.tube ? 1.0f : 0.0f },
        { eqParameter, toNormalised (ParameterTable::mix, s.eq) },
        { inputParameter, toNormalised (ParameterTable::input, s.inputDb) },
        { outputParameter, toNormalised (ParameterTable::output, s.outputDb) },
    };

    for (const auto& [knob, normalised] : values)
    {
        auto* parameter = PluginHost::findParameterByName (plugin, knob.hostName);
        // Stops at the first parameter it cannot find; the knobs before it in the list stay set on
        // the instance.
        if (parameter == nullptr)
        {
            error = juce::String ("the plug-in has no parameter ") + knob.hostName + "; is this the QRV Vocal Preamp?";
            return false;
        }
        parameter->setValueNotifyingHost (normalised);
    }
    return true;
}

KnobSettings readKnobs (juce::AudioPluginInstance& plugin)
{
    KnobSettings s;
    // A parameter it cannot find yields the fallback, the default already in s, so readKnobs never
    // fails; ranged values come back snapped onto the knob's grid.
    auto value = [&plugin] (const KnobParameter& knob, float fallback)
    {
        auto* parameter = PluginHost::findParameterByName (plugin, knob.hostName);
        if (parameter == nullptr)
            return fallback;
        return knob.range != nullptr ? fromNormalised (*knob.range, parameter->getValue()) : parameter->getValue();
    };
    s.tube = value (tubeParameter, s.tube ? 1.0f : 0.0f) >= 0.5f;
    s.eq = value (eqParameter, s.eq);
    s.inputDb = value (inputParameter, s.inputDb);
    s.outputDb = value (outputParameter, s.outputDb);
    return s;
}

juce::String chooseBundle (const std::string& pluginOption)
{
    // A --plugin path is resolved from the current working directory.
    if (! pluginOption.empty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (pluginOption).getFullPathName();

    const auto installed = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                               .getChildFile (".vst3/QRV Vocal Preamp.vst3");
    // The bundle under the home folder's .vst3 is used only if it exists as a folder; otherwise
    // the one the build made is used.
    return installed.isDirectory() ? installed.getFullPathName() : PluginHost::builtBundlePath();
}

HostedProcessor::HostedProcessor (std::unique_ptr<juce::AudioPluginInstance> instance, const KnobSettings& s)
    : plugin (std::move (instance)), settings (s)
{
}

HostedProcessor::~HostedProcessor()
{
    // releaseResources pairs only with a prepareToPlay that ran; a prepare that failed leaves
    // prepared false.
    if (prepared)
        plugin->releaseResources();
}

bool HostedProcessor::prepare (double sampleRate, int channels, int maxBlockSize, std::string& error)
{
    // Mono for one channel and stereo for any other count, on both the input and the output bus.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! plugin->setBusesLayout (layout))
    {
        error = "the plug-in does not take " + set.getDescription().toStdString();
        return false;
    }

    juce::String parameterError;
    // The knobs are set before prepareToPlay, so the instance prepares with them already in place.
    if (! applyKnobs (*plugin, settings, parameterError))
    {
        error = parameterError.toStdString();
        return false;
    }

    plugin->setPlayConfigDetails (channels, channels, sampleRate, maxBlockSize);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    prepared = true;
    return true;
}

void HostedProcessor::process (float* const* channels, int numChannels, int numSamples)
{
    // The buffer refers to the caller's channel arrays, so the plug-in processes them in place.
    juce::AudioBuffer<float> block (channels, numChannels, numSamples);
    plugin->processBlock (block, noMidi);
}
