#include "PluginHost.h"

namespace PluginHost
{
juce::String builtBundlePath()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QRV_VST3_BUNDLE", {});
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (QRV_VST3_BUNDLE);
}

juce::OwnedArray<juce::PluginDescription> scan (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath,
                                                 double sampleRate,
                                                 int blockSize,
                                                 juce::String& error)
{
    const auto found = scan (bundlePath);
    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundlePath;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, juce::uint32 vst3Id)
{
    const auto wanted = juce::String (vst3Id);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == wanted)
                return parameter;

    return nullptr;
}

void setNormalised (juce::AudioPluginInstance& instance, juce::uint32 vst3Id, float value)
{
    if (auto* parameter = findParameter (instance, vst3Id))
        parameter->setValueNotifyingHost (value);
}
} // namespace PluginHost
