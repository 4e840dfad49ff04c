#pragma once

// The files that each released version saved, kept in tests/stored/<version>/ and never written
// again: what they held when they were saved (expected.txt beside them), how each kind is loaded
// into the current build, and the test signal whose rendered output they are checked by.

#include "HostedPlugin.h"

#include <optional>
#include <vector>

namespace StoredFiles
{
using namespace HostedPlugin;

// How a stored file reaches the plug-in, as the host that saved it would hand it back.
enum class Kind
{
    vst3ComponentState, // a VST3 host's project: the component's bytes, the framework's trailer included
    vst3Preset,         // a .vstpreset file, loaded as a VST3 host's preset browser loads it
    lv2HostState,       // the framework's LV2 host layer's saved state (lilv Turtle, ports included)
    lv2StateText        // the value the LV2 stores under its state key (atom:String), without its zero
};

const char* kindName (Kind kind);
std::optional<Kind> kindFromName (const juce::String& name);


// One row of expected.txt: a file, how it loads, what it held.
struct Entry
{
    juce::String file;
    Kind kind;
    Values values;
    std::optional<bool> bypassed;  // where the file holds the host's bypass
    std::optional<juce::uint64> checksum; // of the rendered test signal, for presets
};

std::vector<Entry> readExpected (const juce::File& versionFolder, juce::String& error);
juce::String formatExpected (const std::vector<Entry>& entries);

// Every version folder under tests/stored/, oldest first.
juce::Array<juce::File> versionFolders();

} // namespace StoredFiles
