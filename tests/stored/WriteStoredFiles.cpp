/*
 * Writes this version's stored files into a new version folder, together with the expected.txt
 * that lists them. writeStoredFiles drives one Writer through the VST3 projects, each factory
 * preset, the user preset, the LV2 session and the LV2 state text, stopping at the first failure.
 * Each step saves bytes with write and then calls record. record loads the file back through
 * recall and lists it only when values and bypass come back as meant. expected.txt thus holds what
 * this build recalls from each file, preset checksums included.
 */
#include "WriteStoredFiles.h"

#include "Lv2Module.h"
#include "Recall.h"
#include "SessionState.h"

#include <presets/FactoryPresets.h>
#include <ParameterIDs.h>
#include <PluginHost.h>

#include <iostream>

namespace StoredFiles
{
namespace
{
using PluginHost::Format;

// Settings away from the defaults and from each other, so that no file can pass for another.
struct Saved
{
    const char* file;
    Values values;
    // Set on the host's bypass parameter by loadWith; the LV2 state text never uses it.
    bool bypassed;
};

// Two projects that differ in every value and in bypass.
constexpr Saved vst3Projects[] { { "vst3-project-bypass-off.state", { 1.0f, 3.6f, 2.0f, 9.0f, 0.65f }, false },
                                 { "vst3-project-bypass-on.state", { 0.0f, 2.3f, 7.0f, 3.0f, 1.0f }, true } };
// Every knob and the size off their defaults; the tube on, so that the sound depends on the knobs.
constexpr Saved userPreset { "presets/My Voicing.vstpreset", { 1.0f, 2.7f, 8.0f, 4.0f, 1.0f }, false };
constexpr Saved lv2Session { "lv2-session-bypass-on.ttl", { 1.0f, 1.2f, 5.0f, 8.0f, 1.0f }, true };
// Written straight to the LV2's controls, not through a host.
constexpr Saved lv2Text { "lv2-state-text.txt", { 0.0f, 3.7f, 1.0f, 10.0f, 0.65f }, false };

struct Writer
{
    juce::File folder;
    std::vector<Entry> entries;
    // Holds the reason for the first failure; recall and PluginHost::load write into it too.
    juce::String error;

    bool write (const juce::String& file, const juce::MemoryBlock& bytes)
    {
        const auto target = folder.getChildFile (file);
        // Empty bytes count as a failure, which catches a factory preset file that could not be
        // read; the parent directory is created for paths under presets/.
        if (bytes.isEmpty() || ! target.getParentDirectory().createDirectory() || ! target.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            error = "cannot write " + target.getFullPathName();
            return false;
        }
        return true;
    }

    // Loads what was written back into a fresh instance and records what it recalls there, after
    // checking that this is what was meant to be saved.
    bool record (const juce::String& file, Kind kind, const Values& meant, std::optional<bool> bypassed)
    {
        // The checksum starts empty and is filled from what recall renders, so expected.txt
        // records this build's output for the file.
        Entry entry { file, kind, meant, bypassed, std::nullopt };
        const auto recalled = recall (folder, entry, error);
        if (! recalled.has_value())
            return false;

        // Same 1e-5 tolerance the tests compare with.
        for (size_t i = 0; i < meant.size(); ++i)
            if (std::abs (recalled->values[i] - meant[i]) > 1.0e-5f)
            {
                error = file + ": parameter " + juce::String ((int) i) + " reads " + juce::String (recalled->values[i]) + ", not " + juce::String (meant[i]);
                return false;
            }

        if (recalled->bypassed != bypassed)
        {
            error = file + ": the bypass did not come back as saved";
            return false;
        }

        entry.checksum = recalled->checksum;
        entries.push_back (entry);
        // Each accepted file is printed on stdout.
        std::cout << folder.getChildFile (file).getFullPathName() << "\n";
        return true;
    }

    std::unique_ptr<juce::AudioPluginInstance> load (Format format)
    {
        // Same sample rate and block size that recall loads with.
        return PluginHost::load (PluginHost::builtBundlePath (format), 48000.0, 512, error, format);
    }

    std::unique_ptr<juce::AudioPluginInstance> loadWith (Format format, const Saved& saved)
    {
        auto plugin = load (format);
        if (plugin != nullptr)
        {
            setValues (*plugin, saved.values);
            // Set to exactly 1 or 0, which fromHostLayer reads back against its 0.5 threshold.
            if (auto* bypass = plugin->getBypassParameter())
                bypass->setValueNotifyingHost (saved.bypassed ? 1.0f : 0.0f);
            // Called after the values and bypass are set, before any state is taken from the
            // instance.
            exchangeWithPlugin (*plugin);
        }
        return plugin;
    }

    bool writeVst3Project (const Saved& saved)
    {
        auto plugin = loadWith (Format::vst3, saved);
        juce::MemoryBlock hostState;
        if (plugin != nullptr)
            plugin->getStateInformation (hostState);
        // Only what SessionState::vst3ComponentState returns from the host state is written;
        // recall passes it through vst3WithComponentState before loading.
        return plugin != nullptr && write (saved.file, SessionState::vst3ComponentState (hostState))
               && record (saved.file, Kind::vst3ComponentState, saved.values, saved.bypassed);
    }

    bool writeFactoryPreset (const FactoryPreset& preset)
    {
        const auto file = juce::String ("presets/") + preset.name + ".vstpreset";
        juce::MemoryBlock bytes;
        // A missing preset file leaves bytes empty, so write fails and names the target path.
        juce::File (QRV_PRESET_DIR).getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (bytes);
        // The preset's own fields give what the file must recall; scale is not among them and must
        // come back at its default.
        const Values meant { preset.tube ? 1.0f : 0.0f, preset.eq, preset.inputDb, preset.outputDb, ParameterTable::scale.defaultValue };
        return write (file, bytes) && record (file, Kind::vst3Preset, meant, std::nullopt);
    }

    bool writeUserPreset()
    {
        auto plugin = loadWith (Format::vst3, userPreset);
        // The preset bytes come from PluginHost::savePresetFile on the configured instance.
        return plugin != nullptr && write (userPreset.file, PluginHost::savePresetFile (*plugin))
               && record (userPreset.file, Kind::vst3Preset, userPreset.values, std::nullopt);
    }

    bool writeLv2Session()
    {
        auto plugin = loadWith (Format::lv2, lv2Session);
        juce::MemoryBlock hostState;
        if (plugin != nullptr)
            plugin->getStateInformation (hostState);
        // The LV2 host layer's state is written as getStateInformation returns it, unlike the VST3
        // project.
        return plugin != nullptr && write (lv2Session.file, hostState)
               && record (lv2Session.file, Kind::lv2HostState, lv2Session.values, lv2Session.bypassed);
    }

    bool writeLv2StateText()
    {
        const Lv2Module module (PluginHost::builtBundlePath (Format::lv2).toStdString());
        // Hosts the LV2 directly, without the framework's host layer, as recallLv2StateText does.
        Lv2Instance plugin (module, 48000.0, 512);
        const char* ids[] { ParameterIDs::preampEnabled, ParameterIDs::mix, ParameterIDs::input, ParameterIDs::output, ParameterIDs::scale };
        for (size_t i = 0; i < lv2Text.values.size(); ++i)
            plugin.setControl (ids[i], lv2Text.values[i]);
        const std::vector<float> silence (64, 0.0f);
        // One block of 64 silent samples runs after the controls are set and before saveState,
        // with one buffer as both input and output.
        plugin.run (silence.data(), silence.data(), 64);

        const auto stored = plugin.saveState();
        // The text must end in its zero; no state, an empty one or one without the zero counts as
        // no text.
        if (! stored.has_value() || stored->bytes.empty() || stored->bytes.back() != 0)
        {
            error = "the LV2 stored no state text";
            return false;
        }
        // Written without the zero, as the value under the state key reads; recall appends it
        // again.
        return write (lv2Text.file, juce::MemoryBlock (stored->bytes.data(), stored->bytes.size() - 1))
               && record (lv2Text.file, Kind::lv2StateText, lv2Text.values, std::nullopt);
    }
};
} // namespace

int writeStoredFiles (const juce::File& versionFolder)
{
    // Any existing folder is refused. A run that fails part way leaves the files it wrote, so that
    // folder must be removed before writing again.
    if (versionFolder.exists())
    {
        std::cerr << versionFolder.getFullPathName() << " exists: the files a version saved are never written again\n";
        return 1;
    }

    Writer writer { versionFolder, {}, {} };
    bool ok = true;
    // ok && skips every later step once one fails, so error keeps the first reason.
    for (const auto& saved : vst3Projects)
        ok = ok && writer.writeVst3Project (saved);
    for (const auto& preset : factoryPresets)
        ok = ok && writer.writeFactoryPreset (preset);
    ok = ok && writer.writeUserPreset() && writer.writeLv2Session() && writer.writeLv2StateText();

    const auto readme = "# Saved by QRV Vocal Preamp " + versionFolder.getFileName() + "\n\n"
                        "Written once by the build of this version and never again: a later version must\n"
                        "recall them as they are (see ../README.md).\n";
    // expected.txt and README.md are written only when every file was written and recalled.
    if (ok && ! (versionFolder.getChildFile ("expected.txt").replaceWithText (formatExpected (writer.entries))
                 && versionFolder.getChildFile ("README.md").replaceWithText (readme)))
        writer.error = "cannot write expected.txt and README.md";

    // Either a failed step or a failed final write returns 1, with the reason on stderr.
    if (! ok || writer.error.isNotEmpty())
    {
        std::cerr << "qrv_stored_tests: " << writer.error << "\n";
        return 1;
    }
    return 0;
}
} // namespace StoredFiles
