#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace qrvbench
{

enum class HostLayer
{
    vst3,
    lv2,
    ladspa
};

// A hosted parameter set by its name to a normalised value, and the text the plug-in must then
// show for it (empty: not checked).
struct PeerSetting
{
    const char* parameterName;
    float normalised;
    const char* expectedText;
};

// One plug-in in the comparison: ours through a host layer, or a peer from a Debian package.
struct Contender
{
    const char* name;
    const char* oversampling;
    const char* package;   // the Debian package a peer comes in; empty for ours
    HostLayer layer;
    const char* identifier; // LV2 URI, LADSPA library file name; empty: our built bundle
    const char* ladspaLabel;
    bool mono;              // one instance per channel, as a host runs a mono plug-in on a stereo track
    std::vector<PeerSetting> settings;
    const char* settingsText;
};

// Ours (VST3 and LV2, tube on, EQ 4, INPUT 10 dB) and every peer.
const std::vector<Contender>& contenders();

// The instances a contender runs on a stereo track (one, or one per channel), prepared for
// 48 kHz and 512-sample blocks with its settings applied; or none, with the reason in whyNot.
std::vector<std::unique_ptr<juce::AudioPluginInstance>> prepareInstances (const Contender& contender, juce::String& whyNot);

} // namespace qrvbench
