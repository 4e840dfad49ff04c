#include "MpegStream.h"

#include <array>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace
{
constexpr std::array<int, 15> mpeg1Kbps { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
constexpr std::array<int, 15> mpeg2Kbps { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
constexpr std::array<int, 3> mpeg1Rates { 44100, 48000, 32000 };
constexpr int id3HeaderBytes = 10, id3v1Bytes = 128;
constexpr std::size_t searchBytes = 65536; // junk tolerated between the tag and the first frame

struct Header
{
    int kbps = 0, sampleRate = 0, samplesPerFrame = 0, frameBytes = 0;
};

// One Layer III frame header at p, or false.
bool parseHeader (const unsigned char* p, Header& h)
{
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0)
        return false;
    const int version = (p[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (p[1] >> 1) & 3;   // 1: Layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;

    const bool mpeg1 = version == 3;
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    h.kbps = (mpeg1 ? mpeg1Kbps : mpeg2Kbps)[(std::size_t) bitrateIndex];
    h.sampleRate = mpeg1Rates[(std::size_t) rateIndex] / divisor;
    h.samplesPerFrame = mpeg1 ? 1152 : 576;
    // bytes = samples / 8 x bit rate / rate
    h.frameBytes = h.samplesPerFrame / 8 * h.kbps * 1000 / h.sampleRate;
    return true;
}
} // namespace

bool readMpegStream (const std::string& path, MpegStream& stream)
{
    struct stat st {};
    FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr || ::fstat (::fileno (file), &st) != 0)
    {
        if (file != nullptr)
            std::fclose (file);
        return false;
    }

    std::vector<unsigned char> head (id3HeaderBytes);
    std::int64_t start = 0;
    if (std::fread (head.data(), 1, head.size(), file) == head.size() && head[0] == 'I' && head[1] == 'D' && head[2] == '3')
    {
        // A syncsafe size: seven bits a byte; a footer adds ten bytes more.
        const std::int64_t size = (head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f);
        start = id3HeaderBytes + size + ((head[5] & 0x10) != 0 ? id3HeaderBytes : 0);
    }

    std::vector<unsigned char> window (searchBytes + 4096);
    std::fseek (file, (long) start, SEEK_SET);
    const auto got = std::fread (window.data(), 1, window.size(), file);

    std::int64_t end = st.st_size;
    unsigned char tail[3] {};
    if (end >= id3v1Bytes && std::fseek (file, (long) (end - id3v1Bytes), SEEK_SET) == 0
        && std::fread (tail, 1, 3, file) == 3 && tail[0] == 'T' && tail[1] == 'A' && tail[2] == 'G')
        end -= id3v1Bytes;
    std::fclose (file);

    // A frame header counts only when another follows it where its size says.
    for (std::size_t i = 0; i + 4 <= got && i < searchBytes; ++i)
    {
        Header first, second;
        if (! parseHeader (&window[i], first))
            continue;
        const auto padded = (std::size_t) first.frameBytes + ((window[i + 2] >> 1) & 1);
        if (i + padded + 4 > got || ! parseHeader (&window[i + padded], second) || second.sampleRate != first.sampleRate)
            continue;

        stream.kbps = first.kbps;
        stream.sampleRate = first.sampleRate;
        stream.samplesPerFrame = first.samplesPerFrame;
        stream.frameBytes = first.frameBytes;
        stream.audioBytes = end - start - (std::int64_t) i;
        return true;
    }
    return false;
}

std::int64_t constantBitRateShortfall (const MpegStream& s, std::int64_t announcedFrames)
{
    if (s.frameBytes <= 0 || announcedFrames <= 0)
        return 0;
    return announcedFrames / s.frameBytes + 3 * (std::int64_t) s.samplesPerFrame;
}

MpegRates mpegRatesFor (int sampleRate)
{
    // libsndfile's ranges: MPEG-1 32..320, MPEG-2 8..160, MPEG-2.5 8..64 kbit/s.
    if (sampleRate >= 32000)
        return { 32, 320, mpeg1Kbps.data() + 1, (int) mpeg1Kbps.size() - 1 };
    if (sampleRate >= 16000)
        return { 8, 160, mpeg2Kbps.data() + 1, (int) mpeg2Kbps.size() - 1 };
    return { 8, 64, mpeg2Kbps.data() + 1, 8 };
}
