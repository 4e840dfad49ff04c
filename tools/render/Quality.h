#pragma once

#include <sndfile.h>

#include <string>

// --quality for the lossy outputs (MP3 and Ogg Vorbis): a bit rate ("192k", constant for MP3) or a
// quality level from 0 to 10, 10 the best (variable bit rate).
struct QualityOption
{
    int kbps = 0;       // > 0: a bit rate
    double level = -1.0; // >= 0: a quality level
    bool given() const noexcept { return kbps > 0 || level >= 0.0; }
};

inline constexpr int lowestKbps = 8, highestKbps = 320;

bool parseQuality (const std::string& text, QualityOption& quality, std::string& error);

// What an input tells of its own bit rate.
struct LossyStream
{
    int bitrateMode = -1;     // SF_BITRATE_MODE_*, -1: not known
    int frameKbps = 0;        // an MP3's frame header: its bit rate when constant
    double averageKbps = 0.0; // the audio's bytes over its duration
};

// How a lossy output is encoded, through libsndfile's bit-rate mode and compression level.
struct Encoding
{
    int bitrateMode = -1;           // SF_BITRATE_MODE_*; -1: none to set
    double compressionLevel = -1.0; // 0 (best) to 1; -1: none to set
    std::string description;        // "MP3 192 kbit/s constant"; empty for a lossless output
    bool lossy() const noexcept { return compressionLevel >= 0.0; }
};

// The encoding of the output of an input: the option's, else about the input's own bit rate, else
// a high quality. An option for an output that has no such setting, or a bit rate its sample rate
// does not allow, is refused.
bool chooseEncoding (const SF_INFO& input, const LossyStream& stream, const QualityOption& quality,
                     Encoding& encoding, std::string& error);
