/*
 * Turns one stored file back into parameter values, bypass and, for presets, a render checksum, by
 * loading it into the current build along the route its Kind names. recall reads the file and
 * sends LV2 state text straight to an Lv2Instance. For every other kind it loads the built VST3 or
 * LV2 bundle through PluginHost at 48000 Hz and 512 samples and hands the bytes over as a host
 * would. Each host route ends in fromHostLayer; the LV2 session route then replaces its values
 * with those the plug-in itself stores.
 */
#include "Recall.h"

#include "Lv2Module.h"
#include "SessionState.h"

#include <ParameterIDs.h>
#include <PluginHost.h>

#include <lv2/atom/atom.h>

namespace StoredFiles
{
namespace
{
using PluginHost::Format;

// withBypass is passed true only for the project and session kinds, whose files hold the host's
// bypass. render is passed true only for presets, so checksum stays empty elsewhere and compares
// equal to a '-' read from expected.txt.
std::optional<Recalled> fromHostLayer (juce::AudioPluginInstance& plugin, bool withBypass, bool render)
{
    exchangeWithPlugin (plugin);
    Recalled recalled;
    recalled.values = valuesOf (plugin);

    // A value of 0.5 or more reads as on; the writer sets exactly 1 or 0.
    if (withBypass)
        if (auto* bypass = plugin.getBypassParameter())
            recalled.bypassed = bypass->getValue() >= 0.5f;

    if (render)
        recalled.checksum = checksum (renderTestSignal (plugin));

    return recalled;
}

std::optional<Recalled> recallLv2StateText (const juce::MemoryBlock& bytes, juce::String& error)
{
    // Static, so the module is built once per process; each call makes its own instance from it.
    static const Lv2Module module (PluginHost::builtBundlePath (Format::lv2).toStdString());
    Lv2Instance plugin (module, 48000.0, 512);

    // The plug-in stored the text with its terminating zero, as an atom:String is.
    std::vector<char> text (static_cast<const char*> (bytes.getData()), static_cast<const char*> (bytes.getData()) + bytes.getSize());
    // The writer saves the text without that zero, so it is appended here before restoreState sees
    // the bytes.
    text.push_back (0);
    if (const auto status = plugin.restoreState (text, LV2_ATOM__String); status != LV2_STATE_SUCCESS)
    {
        error = "the state interface refused the text (status " + juce::String ((int) status) + ")";
        return std::nullopt;
    }

    const auto reported = plugin.heldValues();
    Recalled recalled;
    // Same order as Values and as the E M I O S columns of expected.txt, one id per slot of
    // recalled.values.
    const char* ids[] { ParameterIDs::preampEnabled, ParameterIDs::mix, ParameterIDs::input, ParameterIDs::output, ParameterIDs::scale };
    for (size_t i = 0; i < recalled.values.size(); ++i)
    {
        const auto found = reported.find (lv2ParameterUri (ids[i]));
        // A parameter the state does not report reads -1, which none of the saved sets holds, so
        // the comparison fails on that parameter by name.
        recalled.values[i] = found == reported.end() ? -1.0f : found->second;
    }
    return recalled;
}
} // namespace

std::optional<Recalled> recall (const juce::File& versionFolder, const Entry& entry, juce::String& error)
{
    juce::MemoryBlock bytes;
    // An empty file is refused with the same message as an unreadable one.
    if (! versionFolder.getChildFile (entry.file).loadFileAsData (bytes) || bytes.isEmpty())
    {
        error = "cannot read " + entry.file;
        return std::nullopt;
    }

    if (entry.kind == Kind::lv2StateText)
        return recallLv2StateText (bytes, error);

    const auto format = entry.kind == Kind::lv2HostState ? Format::lv2 : Format::vst3;
    // On failure PluginHost::load has already filled error, so nothing is added here.
    auto plugin = PluginHost::load (PluginHost::builtBundlePath (format), 48000.0, 512, error, format);
    if (plugin == nullptr)
        return std::nullopt;

    switch (entry.kind)
    {
        case Kind::vst3ComponentState:
        {
            // The stored bytes are the component's alone; they pass through
            // SessionState::vst3WithComponentState, and its result is what setStateInformation
            // receives.
            const auto hostState = SessionState::vst3WithComponentState (bytes);
            plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
            return fromHostLayer (*plugin, true, false);
        }
        case Kind::vst3Preset:
            // Presets hold no bypass, so fromHostLayer skips it, and it renders so the preset's
            // sound is compared through its checksum.
            if (! PluginHost::loadPresetFile (*plugin, bytes))
            {
                error = "the plug-in refused the preset " + entry.file;
                return std::nullopt;
            }
            return fromHostLayer (*plugin, false, true);

        case Kind::lv2HostState:
        {
            plugin->setStateInformation (bytes.getData(), (int) bytes.getSize());
            auto recalled = fromHostLayer (*plugin, true, false);

            // A session saved while the knobs were LV2 parameters holds no port values for them:
            // the host's knobs stay at the defaults until the editor writes the plug-in's values
            // to them. The values that count are those the plug-in holds, as it stores them.
            juce::MemoryBlock resaved;
            plugin->getStateInformation (resaved);
            const char* ids[] { ParameterIDs::preampEnabled, ParameterIDs::mix, ParameterIDs::input, ParameterIDs::output, ParameterIDs::scale };
            // fromHostLayer always returns a value, so recalled holds one here; each slot is
            // overwritten from the resaved state, or -1 where it holds none.
            for (size_t i = 0; i < recalled->values.size(); ++i)
                recalled->values[i] = SessionState::lv2StoredValue (resaved, ids[i]).value_or (-1.0f);
            return recalled;
        }

        // Handled before any host is loaded; listed so the switch names every Kind.
        case Kind::lv2StateText:
            break;
    }

    return std::nullopt;
}
} // namespace StoredFiles
