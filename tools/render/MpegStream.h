#pragma once

#include <cstdint>
#include <string>

// What an MP3 file's first audio frame header says (ISO 11172-3 / 13818-3, Layer III), found after
// any ID3v2 tag. libsndfile's decoder does not tell it.
struct MpegStream
{
    int kbps = 0;            // the first frame's bit rate: the stream's, when it is constant
    int sampleRate = 0;
    int samplesPerFrame = 0; // 1152 (MPEG-1) or 576 (MPEG-2 and 2.5)
    int frameBytes = 0;      // an unpadded frame's size
    std::int64_t audioBytes = 0; // the file less its ID3v2 and ID3v1 tags
};

// False if the file holds no Layer III frame where one is expected.
bool readMpegStream (const std::string& path, MpegStream& stream);

// How far short of a constant-bit-rate MP3's announced length its decoded length may fall. The
// decoder announces the file's audio bytes over the size of an unpadded frame, in frames; but at
// 44.1 and 22.05 kHz every frame or so carries one byte of padding, so the announcement runs ahead
// by up to one part in frameBytes of the whole. Besides, up to a frame for the encoder's info tag
// and two for its delay and padding.
std::int64_t constantBitRateShortfall (const MpegStream& stream, std::int64_t announcedFrames);

// The bit rates Layer III allows at a sample rate, and the range libsndfile's encoder maps its
// compression level onto (from the highest, level 0, to the lowest, level 1).
struct MpegRates
{
    int lowest, highest;
    const int* allowed;
    int count;
};
MpegRates mpegRatesFor (int sampleRate);
