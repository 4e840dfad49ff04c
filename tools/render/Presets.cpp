/*
 * Resolves --preset to the bytes of a preset file, trying a path first, then the compiled-in
 * factory presets, then the presets the user saved, and taking the first match. Names are compared
 * through key, so case, spaces, hyphens and underscores do not matter. On failure the message
 * lists every name that would have matched.
 */
#include "Presets.h"

#include <presets/PresetLibrary.h>

namespace
{
// "Gentle-Warmth", "gentle_warmth" and "Gentle Warmth" all give "gentlewarmth".
juce::String key (const juce::String& name)
{
    return name.toLowerCase().removeCharacters (" -_");
}

bool readPresetFile (const juce::File& file, juce::MemoryBlock& data, std::string& error)
{
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        error = "cannot read the preset file " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}
} // namespace

std::string factoryPresetChoices()
{
    std::string choices;
    for (const auto& p : factoryPresets)
        choices += (choices.empty() ? "\"" : ", \"") + std::string (p.name) + "\"";
    return choices;
}

bool findPreset (const std::string& nameOrFile, juce::MemoryBlock& data, std::string& error)
{
    const juce::String text (nameOrFile);
    // A name ending in .vstpreset or holding a '/' is taken as a path, resolved against the
    // working directory, and never looked up by name.
    if (text.endsWithIgnoreCase (".vstpreset") || text.containsChar ('/'))
        return readPresetFile (juce::File::getCurrentWorkingDirectory().getChildFile (text), data, error);

    for (const auto& preset : factoryPresets)
    {
        if (key (preset.name) == key (text))
        {
            data = PresetLibrary::factoryPresetFile (preset);
            return ! data.isEmpty();
        }
    }

    std::string saved;
    for (const auto& file : PresetLibrary::userPresets())
    {
        if (key (file.getFileNameWithoutExtension()) == key (text))
            return readPresetFile (file, data, error);
        // Each non-matching saved name is added with a leading ", "; substr(2) drops the first one
        // in the message.
        saved += ", \"" + file.getFileNameWithoutExtension().toStdString() + "\"";
    }

    error = "unknown preset '" + nameOrFile + "'; the factory presets are " + factoryPresetChoices()
            + (saved.empty() ? std::string() : ", and in " + PresetLibrary::userFolder().getFullPathName().toStdString() + ": " + saved.substr (2))
            + "; or give a .vstpreset file";
    return false;
}
