/*
 * Writes LV2 preset files for the factory presets into an existing plug-in bundle and registers
 * them in the bundle's manifest. writeFactoryPresets drives everything. For each preset it loads
 * the preset into a fresh processor, writes a Turtle file from presetTurtle, and collects a
 * manifest entry. presetUri and fileName both build on slug, so each preset file's name and the
 * URI the manifest points to always match.
 */
#include "Lv2Presets.h"

#include "PresetLibrary.h"

#include <PluginProcessor.h>

namespace Lv2Presets
{
namespace
{
// Lower-cases the name, drops every character except letters, digits, spaces and hyphens, then
// turns spaces into hyphens: "De-boomed Close Mic" becomes "de-boomed-close-mic".
juce::String slug (const juce::String& presetName)
{
    return presetName.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").replaceCharacter (' ', '-');
}

// Every value lies on its parameter's grid: two decimals say it exactly.
juce::String number (float value)
{
    return juce::String (value, 2);
}
} // namespace

juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName)
{
    return pluginUri + ":preset-" + slug (presetName);
}

juce::String fileName (const juce::String& presetName)
{
    return "preset-" + slug (presetName) + ".ttl";
}

juce::String presetTurtle (const juce::String& pluginUri, const juce::String& presetName, juce::AudioProcessor& processor)
{
    juce::StringArray ports;
    // Only ranged parameters become ports, each giving its real value converted from the
    // normalised one.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ports.add ("\t\tlv2:symbol \"" + ranged->paramID + "\" ;\n\t\tpset:value "
                       + number (ranged->convertFrom0to1 (ranged->getValue())) + "\n");

    // The processor's whole state is also embedded as Base64, next to the per-port values.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    return "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "\n"
           "<" + presetUri (pluginUri, presetName) + ">\n"
           "\ta pset:Preset ;\n"
           "\tlv2:appliesTo <" + pluginUri + "> ;\n"
           "\trdfs:label \"" + presetName + "\" ;\n"
           "\tlv2:port [\n" + ports.joinIntoString ("\t] , [\n") + "\t] ;\n"
           "\tstate:state [\n"
           "\t\t<" + pluginUri + ":StateString> \"" + state.toBase64Encoding() + "\"\n"
           "\t] .\n";
}

juce::String manifestEntry (const juce::String& pluginUri, const juce::String& presetName)
{
    return "<" + presetUri (pluginUri, presetName) + ">\n"
           "\ta <http://lv2plug.in/ns/ext/presets#Preset> ;\n"
           "\t<http://lv2plug.in/ns/lv2core#appliesTo> <" + pluginUri + "> ;\n"
           "\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <" + fileName (presetName) + "> .\n";
}

juce::String stateKeyDescription (const juce::String& pluginUri)
{
    return "<" + pluginUri + ":StateString>\n"
           "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
           "\t<http://www.w3.org/2000/01/rdf-schema#label> \"state\" ;\n"
           "\t<http://www.w3.org/2000/01/rdf-schema#comment> \"The plug-in's whole state, as the text its state interface stores.\" .\n";
}

bool writeFactoryPresets (const juce::File& bundle, const juce::String& pluginUri, juce::String& error)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    auto manifestText = manifest.loadFileAsString();
    // An unreadable, missing or empty manifest gives empty text, so all three stop here before
    // anything is written.
    if (manifestText.isEmpty())
    {
        error = "no manifest in " + bundle.getFullPathName();
        return false;
    }

    // The description and each entry are added only if the exact text is not already there, so
    // running this again on the same bundle adds no duplicates.
    if (const auto description = stateKeyDescription (pluginUri); ! manifestText.contains (description))
        manifestText << "\n" << description;

    for (const auto& preset : factoryPresets)
    {
        // A new processor for each preset, so no setting carries over from the preset before.
        PreampAudioProcessor processor;
        if (! PresetLibrary::load (processor, PresetLibrary::factoryPresetFile (preset), error))
            return false;

        // Each preset file is written as soon as it is made. A later failure leaves the earlier
        // files in place but the manifest unchanged.
        const auto file = bundle.getChildFile (fileName (preset.name));
        if (! file.replaceWithText (presetTurtle (pluginUri, preset.name, processor), false, false, "\n"))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }

        const auto entry = manifestEntry (pluginUri, preset.name);
        if (! manifestText.contains (entry))
            manifestText << "\n" << entry;
    }

    // The manifest is rewritten only after every preset has been written.
    if (! manifest.replaceWithText (manifestText, false, false, "\n"))
    {
        error = "cannot write " + manifest.getFullPathName();
        return false;
    }
    return true;
}
} // namespace Lv2Presets
