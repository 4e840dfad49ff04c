#pragma once

#include "StoredFiles.h"

// Loads one stored file into the current build the way the host that saved it hands it back, and
// reads what the plug-in then holds.
namespace StoredFiles
{
struct Recalled
{
    Values values {};
    std::optional<bool> bypassed;        // as the host reads it, where the file holds it
    std::optional<juce::uint64> checksum; // of the test signal rendered after loading a preset
};

std::optional<Recalled> recall (const juce::File& versionFolder, const Entry& entry, juce::String& error);
} // namespace StoredFiles
