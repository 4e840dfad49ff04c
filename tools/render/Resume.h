#pragma once

#include "AudioFile.h"

#include <cstdint>
#include <optional>
#include <string>

// --skip-done: an output counts as done when it records that it was made by this renderer and
// plug-in version, with these settings, from this input (its size, modification time and content),
// and is whole. The record lives in the output's own text, so nothing beside it can go stale: in
// its software field, or for an MP3 (whose encoder fills that field itself) as its comment's last line.
struct RenderIdentity
{
    std::string renderer, plugin;   // versions
    std::uint64_t settings = 0;     // a digest of everything that shapes the output's bytes
    std::uint64_t input = 0;        // a digest of the input's size, modification time and content
};

// "qrv-render 1.0.0, plug-in 1.0.0, settings 0123456789abcdef, input fedcba9876543210"
std::string recordText (const RenderIdentity& identity);
std::optional<RenderIdentity> parseRecord (const std::string& text);

std::uint64_t settingsDigest (const std::string& settingsText);

// XXH64 over the file's bytes, then its size and modification time (nanoseconds). Reads it whole.
bool fingerprintInput (const std::string& path, std::uint64_t& digest, std::string& error);

// The comment without its last line if that line is a record.
std::string withoutRecordLine (const std::string& comment);

// Puts the record into the text an output will carry (replacing any earlier one).
void stampRecord (Metadata& metadata, const std::string& record, bool inComment);

struct DoneCheck
{
    bool done = false;
    std::string reason; // why not: made differently, or not whole
};

// Whether the file at outputPath is the finished output of `expected`. Whole means: readable, its
// length that of the input (to within `shortfall` frames short, for an input whose length is an
// estimate) and its last frames decodable.
DoneCheck checkDone (const std::string& outputPath, const RenderIdentity& expected, std::int64_t inputFrames,
                     std::int64_t shortfall);
