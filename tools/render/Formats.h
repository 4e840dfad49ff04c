#pragma once

#include <string>

// The formats an output's name can ask for, by its extension, as sox and ffmpeg read a name:
// wav, aiff (aif), flac, ogg (Vorbis), opus, mp3 and the other containers libsndfile writes.

// The extension of a file name, in lower case and without its dot; empty if it has none.
std::string extensionOf (const std::string& path);

// The libsndfile format an extension names: a container, with its codec where the container
// implies one (Ogg Vorbis, Ogg Opus, MP3); 0 if it names none that can be written.
int formatForExtension (const std::string& extension);

// "wav, aiff, aif, flac, ...", for messages.
std::string writableExtensions();

// Whether an output asked for as `asked` (a formatForExtension value) may keep the input's own
// container: a .wav name keeps a WAVE_FORMAT_EXTENSIBLE or RF64 input's container, for instance.
bool keepsContainer (int asked, int inputFormat);

// The path with its extension replaced (or added).
std::string withExtension (const std::string& path, const std::string& extension);
