#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The tag path of qrv-render under damaged input: bytes taken as a tagged input file and carried
// into a finished output. The first byte picks the input's kind (low four bits) and the output's
// (high four bits) among MP3, FLAC, WAV, AIFF and Ogg Vorbis; the rest is the input file.
// Returns what went wrong, or nothing: the tags may be lost, the output's audio and resume record
// never.
std::string carryTagsAndCheck (const std::uint8_t* data, std::size_t size);
