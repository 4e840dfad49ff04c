/*
 * Lists the plug-ins the peer bench compares and turns each entry into prepared instances.
 * prepareInstances uses loadOurs for an entry with an empty package and loadPeer for any other,
 * checks the channel counts, prepares each instance for 48 kHz and 512-sample blocks, then applies
 * the entry's settings. A mono entry gets one instance per stereo channel. Any failure returns
 * nothing and leaves its reason in whyNot.
 */
#include "Contenders.h"

#include "BenchSignal.h"

#include <HostedProcessor.h>
#include <PluginHost.h>

namespace qrvbench
{
namespace
{
// The free saturation and preamp plug-ins Debian packages. caps' AmpVTS maps its "over" port
// (0, 1, 2) to 2x, 4x and 8x; the framework's LADSPA host spreads a port's range linearly over
// 0..1 and truncates integer ports, so 0, 0.5 and 1 select them exactly (checked by the text).
std::vector<Contender> makeTable()
{
    // The first two entries are ours; loadOurs sets their knobs itself, so their settings lists
    // stay empty, and the peer bench takes the first entry as its reference.
    const char* ours = "tube on, EQ 4, INPUT 10 dB";
    const char* defaults = "defaults";
    return {
        { "QRV Vocal Preamp (VST3)", "4x (IIR polyphase)", "", HostLayer::vst3, "", "", false, {}, ours },
        { "QRV Vocal Preamp (LV2)", "4x (IIR polyphase)", "", HostLayer::lv2, "", "", false, {}, ours },
        { "Calf Saturator", "2x (internal, fixed)", "calf-plugins", HostLayer::lv2,
          "http://calf.sourceforge.net/plugins/Saturator", "", false, {}, defaults },
        { "caps AmpVTS 2x", "2x", "caps", HostLayer::ladspa, "caps.so", "AmpVTS", true,
          { { "over", 0.0f, "0" } }, "over 0, others default" },
        { "caps AmpVTS 4x", "4x", "caps", HostLayer::ladspa, "caps.so", "AmpVTS", true,
          { { "over", 0.5f, "1" } }, "over 1, others default" },
        { "caps AmpVTS 8x", "8x", "caps", HostLayer::ladspa, "caps.so", "AmpVTS", true,
          { { "over", 1.0f, "2" } }, "over 2, others default" },
        { "caps Saturate", "8x", "caps", HostLayer::ladspa, "caps.so", "Saturate", true, {}, defaults },
        { "guitarix Studio Preamp Stereo", "resamples internally", "guitarix-lv2", HostLayer::lv2,
          "http://guitarix.sourceforge.net/plugins/gx_studiopre_st#studiopre_st", "", false, {}, defaults },
        { "guitarix JCM800 Preamp Stereo", "resamples internally", "guitarix-lv2", HostLayer::lv2,
          "http://guitarix.sourceforge.net/plugins/gx_jcm800pre_st#_jcm800pre_st", "", false, {}, defaults },
        { "guitarix Alembic", "resamples internally", "guitarix-lv2", HostLayer::lv2,
          "http://guitarix.sourceforge.net/plugins/gx_alembic#alembic", "", true, {}, defaults },
        { "ZamTube", "none", "zam-plugins", HostLayer::lv2, "urn:zamaudio:ZamTube", "", true, {}, defaults },
    };
}

// The folders the framework's LV2 host searches before anything it is given: a copy of our LV2
// there has the same URI and would be loaded instead of the built one.
juce::String shadowingCopyOfOurLv2()
{
    for (const auto* folder : { "~/.lv2", "/usr/lib/lv2", "/usr/local/lib/lv2" })
    {
        const auto bundle = juce::File (folder).getChildFile ("QRV Vocal Preamp.lv2");
        if (bundle.isDirectory())
            return bundle.getFullPathName();
    }
    return {};
}

juce::File findLadspaLibrary (const juce::String& fileName)
{
    // LADSPA_PATH is a colon-separated folder list; the two standard folders are searched only
    // when it is unset or empty.
    auto path = juce::SystemStats::getEnvironmentVariable ("LADSPA_PATH", {});
    if (path.isEmpty())
        path = "/usr/lib/ladspa:/usr/local/lib/ladspa";

    // The first folder holding the file wins; a default File means none does, which is what
    // loadPeer tests for.
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        if (const auto file = juce::File (folder).getChildFile (fileName); file.existsAsFile())
            return file;
    return {};
}

std::unique_ptr<juce::AudioPluginInstance> loadPeer (const Contender& c, juce::String& whyNot)
{
    // For caps this gives "not installed (apt-get install caps)".
    const auto notInstalled = [&c] { return juce::String ("not installed (apt-get install ") + c.package + ")"; };
    juce::OwnedArray<juce::PluginDescription> found;
    std::unique_ptr<juce::AudioPluginFormat> format;

    if (c.layer == HostLayer::ladspa)
    {
#if JUCE_PLUGINHOST_LADSPA
        const auto library = findLadspaLibrary (c.identifier);
        if (library == juce::File())
        {
            whyNot = notInstalled();
            return nullptr;
        }
        format = std::make_unique<juce::LADSPAPluginFormat>();
        format->findAllTypesForFile (found, library.getFullPathName());
        // One caps library holds several plug-ins, so only names starting with "C* ", the label
        // and a space are kept, e.g. "C* AmpVTS ". Walking backwards keeps the remaining indices
        // valid while removing.
        for (int i = found.size(); --i >= 0;)
            if (! found[i]->name.startsWith (juce::String ("C* ") + c.ladspaLabel + " "))
                found.remove (i);
#else
        whyNot = "built without the LADSPA host (apt-get install ladspa-sdk, then configure the bench tree again)";
        return nullptr;
#endif
    }
    else
    {
        format = std::make_unique<juce::LV2PluginFormat>();
        // For LV2 the identifier is the plug-in's URI, handed straight to the format's scan.
        format->findAllTypesForFile (found, c.identifier);
    }

    if (found.isEmpty())
    {
        whyNot = notInstalled();
        return nullptr;
    }
    // Only the first match is instantiated.
    return format->createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, whyNot);
}

std::unique_ptr<juce::AudioPluginInstance> loadOurs (const Contender& c, juce::String& whyNot)
{
    // Only the LV2 layer maps to LV2; any other layer loads the VST3 build.
    const auto format = c.layer == HostLayer::lv2 ? PluginHost::Format::lv2 : PluginHost::Format::vst3;
    // An installed bundle would be loaded under the same URI, so the timing would belong to that
    // copy; the run is refused instead.
    if (format == PluginHost::Format::lv2)
        if (const auto copy = shadowingCopyOfOurLv2(); copy.isNotEmpty())
        {
            whyNot = "an installed copy in " + copy + " would stand in for the built one: uninstall it first";
            return nullptr;
        }

    auto instance = PluginHost::load (PluginHost::builtBundlePath (format), sampleRate, blockSize, whyNot, format);
    // These knob values (tube on, EQ 4, INPUT 10 dB) match the settingsText of our entries; if
    // applying them fails, the instance is dropped.
    if (instance != nullptr && ! applyKnobs (*instance, { true, 4.0f, 10.0f, 0.0f }, whyNot))
        return nullptr;
    return instance;
}

bool applySettings (juce::AudioPluginInstance& instance, const Contender& c, juce::String& whyNot)
{
    for (const auto& s : c.settings)
    {
        auto* parameter = PluginHost::findParameterByName (instance, s.parameterName);
        if (parameter == nullptr)
        {
            whyNot = juce::String ("it has no parameter \"") + s.parameterName + "\"";
            return false;
        }
        parameter->setValueNotifyingHost (s.normalised);
        // The shown text confirms the host mapped the normalised value to the intended step, e.g.
        // over at 0.5 must read 1; an empty expectedText skips the check.
        if (const auto text = parameter->getCurrentValueAsText(); *s.expectedText != 0 && text != s.expectedText)
        {
            whyNot = juce::String (s.parameterName) + " reads " + text + ", not " + s.expectedText;
            return false;
        }
    }
    return true;
}
} // namespace

const std::vector<Contender>& contenders()
{
    // Built once, on the first call; the entries keep their addresses, which the peer bench relies
    // on when it compares a pointer with front().
    static const auto table = makeTable();
    return table;
}

std::vector<std::unique_ptr<juce::AudioPluginInstance>> prepareInstances (const Contender& c, juce::String& whyNot)
{
    const bool isOurs = juce::String (c.package).isEmpty();
    const int channelsPerInstance = c.mono ? 1 : numChannels;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    // One pass for a stereo entry and two for a mono one; each mono instance is later fed one
    // channel.
    for (int i = 0; i < numChannels / channelsPerInstance; ++i)
    {
        auto instance = isOurs ? loadOurs (c, whyNot) : loadPeer (c, whyNot);
        if (instance == nullptr)
            return {};

        // A layout that differs from the expected count is rejected rather than fed a buffer of
        // the wrong width.
        if (instance->getTotalNumInputChannels() != channelsPerInstance
            || instance->getTotalNumOutputChannels() != channelsPerInstance)
        {
            whyNot = "it has " + juce::String (instance->getTotalNumInputChannels()) + " inputs and "
                     + juce::String (instance->getTotalNumOutputChannels()) + " outputs, not "
                     + juce::String (channelsPerInstance);
            return {};
        }

        instance->setPlayConfigDetails (channelsPerInstance, channelsPerInstance, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);

        // The LADSPA host touches the first parameter while preparing: settings come after.
        if (! applySettings (*instance, c, whyNot))
            return {};
        instances.push_back (std::move (instance));
    }
    return instances;
}

} // namespace qrvbench
