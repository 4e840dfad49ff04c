/*
 * Finds presets and moves them in and out of a processor: the user's .vstpreset files in a folder
 * under the home directory and the factory ones from compiled-in resources. Loading and saving go
 * through Vst3PresetFile, which converts between a preset file and the processor's state bytes.
 */
#include "PresetLibrary.h"

#include "Vst3PresetFile.h"

#include <QRVPresetData.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace PresetLibrary
{
juce::File userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3/presets/Tovren Audio International/QRV Vocal Preamp");
}

juce::Array<juce::File> userPresets()
{
    auto files = userFolder().findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    // Only one folder is searched, and not below it, so sorting by path orders the files by name.
    files.sort();
    return files;
}

juce::MemoryBlock factoryPresetFile (const FactoryPreset& preset)
{
    const auto fileName = juce::String (preset.name) + ".vstpreset";
    // A resource is matched by its original file name, which is the preset's name plus
    // ".vstpreset". If nothing matches, the result is an empty block.
    for (int i = 0; i < QRVPresetData::namedResourceListSize; ++i)
    {
        if (fileName != QRVPresetData::originalFilenames[i])
            continue;

        int size = 0;
        const char* bytes = QRVPresetData::getNamedResource (QRVPresetData::namedResourceList[i], size);
        return { bytes, static_cast<size_t> (size) };
    }
    return {};
}

bool load (juce::AudioProcessor& processor, const juce::MemoryBlock& file, juce::String& error)
{
    const auto state = Vst3PresetFile::readProcessorState (file, error);
    if (! state.has_value())
        return false;

    // Reached only when the file was accepted, so a refused file leaves the processor's settings
    // untouched.
    processor.setStateInformation (state->getData(), static_cast<int> (state->getSize()));
    return true;
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return Vst3PresetFile::write (state);
}
} // namespace PresetLibrary
