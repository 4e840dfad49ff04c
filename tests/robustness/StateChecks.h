#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

struct PluginInstance;
class PreampAudioProcessor;

// What every load of stored state must guarantee, however damaged the bytes: each returns an empty
// string when it all holds, else a description of the first thing that did not. Shared by the fuzz
// targets (which abort on a problem) and the replay of every input kept from them.

// Loads the bytes into `processor` with setStateInformation, then checks that
// - bytes from which no tree reads leave the state tree and every value as they were, and any
//   readable tree (however damaged) replaced the state tree;
// - every parameter is finite and in its range, and a stored non-finite value left its
//   parameter as it was;
// - saving and loading the result into `reloaded` gives the same values.
std::string loadAndCheckProcessorState (PreampAudioProcessor& processor, PreampAudioProcessor& reloaded,
                                        const uint8_t* data, size_t size);

// Hands the bytes to the built module's audio component (and its controller) as a host restoring
// a project does, the framework's trailer included, then checks that every parameter the host sees
// is finite and in 0..1, and that the component's own saved state loads back to the same values.
std::string loadAndCheckComponentState (PluginInstance& plugin, const uint8_t* data, size_t size);

// The controller's normalised value of every parameter the host sees, in index order.
std::vector<double> normalisedParameterValues (PluginInstance& plugin);

// The bundle the build produced, unless QRV_VST3_BUNDLE is set in the environment.
std::string builtBundlePath();
