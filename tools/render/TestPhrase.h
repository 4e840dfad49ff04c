#pragma once

#include <string>

// Writes a sung test phrase (4 s, 48 kHz, stereo, 24-bit WAV) to path, for trying the plug-in on a
// machine with no recordings. Same safety as any output: a temporary file renamed into place, an
// existing file kept unless replace.
bool writeTestPhrase (const std::string& path, bool replace, std::string& error);
