#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class AudioProcessor;
}

// The factory presets as LV2 presets (pset:Preset), one Turtle file each in the bundle, listed in its
// manifest: the label, the plug-in they apply to, the value of each parameter's control port (by
// the parameter's ID as symbol, in plain units) and the full state the LV2 restores, in the form the
// framework's LV2 client stores it (its base-64 text under the plug-in's state key). Written at
// build time from the factory .vstpreset files, so that both formats load the same bytes.
namespace Lv2Presets
{
// "https://.../qrv-vocal-preamp:preset-gentle-warmth" and "preset-gentle-warmth.ttl".
juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName);
juce::String fileName (const juce::String& presetName);

// The preset's Turtle file, from a processor that holds the preset's settings.
juce::String presetTurtle (const juce::String& pluginUri, const juce::String& presetName, juce::AudioProcessor& processor);

// The manifest's entry for a preset, in full URIs so that it depends on no prefix.
juce::String manifestEntry (const juce::String& pluginUri, const juce::String& presetName);

// The manifest's description of the state key that the presets' state uses.
juce::String stateKeyDescription (const juce::String& pluginUri);

// Writes each factory preset's file into the bundle and adds its entry to the manifest, unless
// there already. False with the reason in `error`.
bool writeFactoryPresets (const juce::File& bundle, const juce::String& pluginUri, juce::String& error);
} // namespace Lv2Presets
