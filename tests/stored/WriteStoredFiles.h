#pragma once

#include <juce_core/juce_core.h>

namespace StoredFiles
{
// Saves what this build writes (a VST3 project with Bypass on and off, each factory preset, a
// user's preset, an LV2 session and the LV2's own state text) into a new folder, with expected.txt.
// Refuses a folder that exists: the files of a released version are never written again.
// Returns 0 on success, else 1 with the reason on stderr.
int writeStoredFiles (const juce::File& versionFolder);
} // namespace StoredFiles
