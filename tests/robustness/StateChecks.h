#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

struct PluginInstance;
class PreampAudioProcessor;
class Lv2Instance;

// What every load of stored state must guarantee, however damaged the bytes: each returns an empty
// string when it all holds, else a description of the first thing that did not. Shared by the fuzz
// targets (which abort on a problem) and the replay of every input kept from them.

// Loads the bytes into `processor` with setStateInformation, then checks that
// - bytes from which no tree reads leave the state tree and every value as they were, and any
//   readable tree (however damaged) replaced the state tree;
// - every parameter is finite and in its range, and a stored non-finite value left its
//   parameter as it was;
// - for well-formed bytes, saving and loading the result into `reloaded` gives the same values.
std::string loadAndCheckProcessorState (PreampAudioProcessor& processor, PreampAudioProcessor& reloaded,
                                        const uint8_t* data, size_t size);

// Hands the bytes to the built module's audio component (and its controller) as a host restoring
// a project does, the framework's trailer included, then checks that every parameter the host sees
// is finite and in 0..1, and, for well-formed state, that the component's own save loads back to
// the same values.
std::string loadAndCheckComponentState (PluginInstance& plugin, const uint8_t* data, size_t size);

// Hands the bytes to the built LV2 module as the value of its state key, of type atom:String as the
// plug-in stores it, as a host restoring a session does; then checks that every parameter value the
// plug-in holds (as it stores them beside its state) is finite and within the parameter's range,
// that it processes a block to finite output, and, for well-formed state, that its own save
// restores to the same values.
std::string loadAndCheckLv2State (Lv2Instance& plugin, const uint8_t* data, size_t size);

// The controller's normalised value of every parameter the host sees, in index order.
std::vector<double> normalisedParameterValues (PluginInstance& plugin);

// The bundles the build produced, unless QRV_VST3_BUNDLE or QRV_LV2_BUNDLE is set in the environment.
std::string builtBundlePath();
std::string builtLv2BundlePath();
