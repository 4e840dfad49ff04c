#pragma once

#include "FileWindow.h"
#include "Options.h"
#include "Quality.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int minSampleRate = 8000;
inline constexpr int maxSampleRate = 384000;

// The text libsndfile can carry from one file to another: its string fields and a BWF
// description chunk.
struct Metadata
{
    std::vector<std::pair<int, std::string>> strings;
    std::vector<char> broadcastInfo; // an SF_BROADCAST_INFO, empty if the input has none
};

// libsndfile reads a WAV, RF64 or AIFF file whose audio chunk was cut short as a shorter file, and
// says so only in its log.
bool audioChunkCutShort (SNDFILE* file);

// A recording opened for reading; refuses what the plug-in cannot take.
class InputFile
{
public:
    static std::unique_ptr<InputFile> open (const std::string& path, std::string& error);
    ~InputFile();

    const SF_INFO& info() const noexcept { return sfInfo; }
    Metadata metadata() const;
    const LossyStream& lossyStream() const noexcept { return stream; }

    // The frames the file decodes to: its header's length, or for an MP3 the length libmpg123
    // finds by scanning its frames (info().frames may be a guess from the file's size).
    std::int64_t frames() const noexcept { return length; }

    // Reads up to `frames` interleaved frames; returns how many, or -1 on a decoding error.
    std::int64_t read (float* interleaved, std::int64_t frames);
    std::string lastError() const;

private:
    InputFile (SNDFILE* f, const SF_INFO& i) : file (f), sfInfo (i) {}
    void describeStream (const std::string& path, std::int64_t audioStart, std::string& error);

    std::unique_ptr<FileWindow> window; // the bytes libsndfile reads, when not the whole file
    SNDFILE* file;
    SF_INFO sfInfo;
    LossyStream stream;
    std::int64_t length = 0;
};

// The format an output is written in: the container its name asks for (`asked`, a
// formatForExtension() value; 0: the input's), the input's rate and channels, and the sample format
// asked for (or the input's, where the container holds it). Fails for a combination the container
// cannot hold.
struct OutputFormat
{
    int sfFormat = 0;
    int quantiseBits = 0; // 8, 16 or 24: dithered to that many bits; 0: written as computed
    Encoding encoding;    // a lossy codec's bit rate or quality
};

bool chooseOutputFormat (const SF_INFO& input, int asked, BitDepth bits, OutputFormat& format, std::string& error);

// Writes into an already open file descriptor (the caller owns and closes it).
class OutputFile
{
public:
    static std::unique_ptr<OutputFile> open (int fd, const OutputFormat& format, int sampleRate, int channels,
                                             const Metadata& metadata, std::string& error);
    ~OutputFile();

    bool write (const float* interleaved, std::int64_t frames);
    // Finishes the headers; false if anything could not be written.
    bool close (std::string& error);

private:
    OutputFile (SNDFILE* f, const OutputFormat& fmt, int ch);
    SNDFILE* file;
    OutputFormat format;
    int channels;
    bool failed = false;
    std::unique_ptr<class TpdfQuantiser> quantiser;
    std::vector<int> quantised;
};
