#pragma once

#include <cstdint>
#include <string>

// What libmpg123 tells of an MP3 file: its first audio frame, the length its header frame (Xing,
// Info or VBRI) announces, and the frames actually there, found by walking every frame header
// without decoding. Tags before, between or after the frames (ID3v2, ID3v1, APE) are the library's
// to step over; nothing here reads the file's bytes itself.
struct MpegStream
{
    int kbps = 0;       // the first audio frame's bit rate: the stream's, when it is constant
    int sampleRate = 0;
    bool variable = false; // the header frame says VBR or ABR

    std::int64_t announcedFrames = 0; // MPEG frames the header frame announces; 0: no header frame
    std::int64_t frames = 0;          // MPEG frames in the file
    std::int64_t samples = 0;         // what those decode to, less the encoder's delay and padding
    std::int64_t audioBytes = 0;      // the frames' bytes, tags and header frame not counted

    // A header frame that announces more than the file holds: the file is cut off.
    bool cutOff() const noexcept { return announcedFrames > frames; }
};

// False if libmpg123 finds no MPEG audio frame in the file, read from `audioStart` on (see
// FileWindow.h).
bool readMpegStream (const std::string& path, MpegStream& stream, std::int64_t audioStart = 0);

// Whether libmpg123, allowed no resynchronisation, reads an unbroken run of MPEG frames from
// `start` to the end of the file (tags at the end allowed): MPEG audio, not bytes that merely
// look like a frame header.
bool mpegFramesRunToTheEnd (const std::string& path, std::int64_t start);

// The bit rates Layer III allows at a sample rate, and the range libsndfile's encoder maps its
// compression level onto (from the highest, level 0, to the lowest, level 1).
struct MpegRates
{
    int lowest, highest;
    const int* allowed;
    int count;
};
MpegRates mpegRatesFor (int sampleRate);
