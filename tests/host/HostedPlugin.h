#pragma once

// The product's plug-in as a test drives it through the framework's host layers, in either format:
// its five parameters by their IDs, in plain units, and a fixed test signal through it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace HostedPlugin
{
// The five parameters in plain units, in the host's order: E, M, I, O, S.
using Values = std::array<float, 5>;
inline constexpr const char* parameterNames[] { "E", "M", "I", "O", "S" };

// The hosted parameter for a product parameter ID, in either format, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const char* id);
Values valuesOf (juce::AudioPluginInstance& plugin);
void setValues (juce::AudioPluginInstance& plugin, const Values& values);

// Runs one small silent block, so that parameter changes reach the plug-in and its reports the host.
void exchangeWithPlugin (juce::AudioPluginInstance& plugin);

// Prepares the plug-in and runs `numBlocks` blocks of a deterministic voice-like signal through it
// in stereo; returns everything it produced.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, double sampleRate, int preparedBlockSize, int blockSize, int numBlocks);

// The test signal, 48 kHz stereo in 512-sample blocks, through the plug-in, and FNV-1a over the
// output's float bits: a change of a single sample changes it. The stored checksums were taken
// with these: they stay as they are.
juce::AudioBuffer<float> renderTestSignal (juce::AudioPluginInstance& plugin);
juce::uint64 checksum (const juce::AudioBuffer<float>& audio);
} // namespace HostedPlugin
