/*
 * Wraps the framework's VST3 and LV2 host layers so tools can find the built bundle, list or
 * create its plug-ins, address parameters by VST3 ID or by name, and move state as VST3 preset
 * files. Each scan or load gets a fresh format object from makeFormat, and load scans and creates
 * with that same object. Preset saving and loading reach the SDK through the instance's extensions
 * visitor, so an instance that offers no VST3 client gives an empty block or false.
 */
#include "PluginHost.h"

namespace PluginHost
{
namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
{
    if (format == Format::lv2)
        return std::make_unique<juce::LV2PluginFormat>();

    return std::make_unique<juce::VST3PluginFormat>();
}
} // namespace

juce::String builtBundlePath (Format format)
{
    // The environment variable wins over the path compiled in as a macro, and an empty value
    // counts as unset.
    const auto* variable = format == Format::lv2 ? "QRV_LV2_BUNDLE" : "QRV_VST3_BUNDLE";
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (variable, {});

    if (fromEnvironment.isNotEmpty())
        return fromEnvironment;

    return format == Format::lv2 ? juce::String (QRV_LV2_BUNDLE) : juce::String (QRV_VST3_BUNDLE);
}

juce::OwnedArray<juce::PluginDescription> scan (const juce::String& bundlePath, Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    makeFormat (format)->findAllTypesForFile (found, bundlePath);
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath,
                                                 double sampleRate,
                                                 int blockSize,
                                                 juce::String& error,
                                                 Format format)
{
    // The LV2 format keeps the bundle it scanned in its own world: scan and create with one.
    const auto pluginFormat = makeFormat (format);
    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat->findAllTypesForFile (found, bundlePath);

    if (found.isEmpty())
    {
        error = "no " + pluginFormat->getName() + " plug-in found in " + bundlePath;
        return nullptr;
    }

    // Only the first description is used, even if the bundle offers several. Creation can still
    // fail, and then it returns null and fills error.
    return pluginFormat->createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, juce::uint32 vst3Id)
{
    // The VST3 ID is compared as a decimal string, so ID 42 matches a hosted parameter whose ID is
    // "42". Parameters that are not hosted ones are skipped.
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
juce::AudioProcessorParameter* findParameterByName (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The comparison is exact and case-sensitive on names of up to 1024 characters, and the first
    // match in parameter order wins.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

namespace
{
// The host layer offers the SDK's preset-file reader and writer only through its extensions.
template <typename Action>
auto withVst3Client (juce::AudioPluginInstance& instance, Action&& action)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (Action& a) : act (a) {}
        void visitVST3Client (const VST3Client& client) override { result = act (client); }

        Action& act;
        // The result is value-initialised. If getExtensions never calls visitVST3Client, it stays
        // an empty MemoryBlock or false, and that is what callers get back.
        decltype (action (std::declval<const juce::ExtensionsVisitor::VST3Client&>())) result {};
    };

    Visitor visitor (action);
    instance.getExtensions (visitor);
    return visitor.result;
}
} // namespace

juce::MemoryBlock savePresetFile (juce::AudioPluginInstance& instance)
{
    return withVst3Client (instance, [] (const juce::ExtensionsVisitor::VST3Client& client) { return client.getPreset(); });
}

bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
{
    const bool loaded = withVst3Client (instance, [&preset] (const juce::ExtensionsVisitor::VST3Client& client)
                                        { return client.setPreset (preset); });
    if (! loaded)
        return false;

    // Loading a preset file bypasses the host layer's parameter cache; a state round trip
    // refreshes it from the controller.
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    instance.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}
} // namespace PluginHost
