#include "MpegStream.h"

#include <mpg123.h>

#include <array>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr std::array<int, 15> mpeg1Kbps { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
constexpr std::array<int, 15> mpeg2Kbps { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };

struct CloseHandle
{
    void operator() (mpg123_handle* h) const noexcept
    {
        mpg123_close (h);
        mpg123_delete (h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, CloseHandle>;

Handle newHandle()
{
    // Safe to call from any thread since 1.27, and more than once.
    mpg123_init();
    Handle h (mpg123_new (nullptr, nullptr));
    if (h != nullptr)
        mpg123_param (h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return h;
}

// A stream the library cannot seek in: it then cannot guess a length from the file's size, and
// mpg123_framelength() gives the header frame's count, or only the frames it has seen so far.
ssize_t readDescriptor (void* fd, void* buffer, size_t bytes)
{
    for (;;)
    {
        const auto got = ::read (*static_cast<int*> (fd), buffer, bytes);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}
off_t cannotSeek (void*, off_t, int) { return -1; }

// The header frame's count, and every frame's size, in one pass that decodes nothing.
bool walkFrames (const std::string& path, MpegStream& s)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int descriptor = fd;
    auto h = newHandle();
    bool ok = h != nullptr && mpg123_replace_reader_handle (h.get(), readDescriptor, cannotSeek, nullptr) == MPG123_OK
              && mpg123_open_handle (h.get(), &descriptor) == MPG123_OK;

    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_frameinfo2 first {};
    ok = ok && mpg123_getformat (h.get(), &rate, &channels, &encoding) == MPG123_OK && mpg123_info2 (h.get(), &first) == MPG123_OK;
    if (ok)
    {
        s.kbps = first.bitrate;
        s.sampleRate = (int) rate;
        s.variable = first.vbr != MPG123_CBR;
        // One frame seen, none announced, reads as 1.
        const auto announced = (std::int64_t) mpg123_framelength (h.get());
        s.announcedFrames = announced > 1 ? announced : 0;

        // getformat has parsed the first frame already; next hands over the following ones.
        s.frames = 1;
        s.audioBytes = first.framesize;
        for (int r; (r = mpg123_framebyframe_next (h.get())) == MPG123_OK || r == MPG123_NEW_FORMAT;)
        {
            mpg123_frameinfo2 frame {};
            mpg123_info2 (h.get(), &frame);
            s.frames += 1;
            s.audioBytes += frame.framesize;
        }
    }
    h.reset();
    ::close (fd);
    return ok;
}

// The decoded length, as the library gives it after counting every frame: what the decoder will
// deliver, with the encoder's delay and padding (from a LAME header) taken off.
bool scanLength (const std::string& path, MpegStream& s)
{
    auto h = newHandle();
    if (h == nullptr || mpg123_open (h.get(), path.c_str()) != MPG123_OK || mpg123_scan (h.get()) != MPG123_OK)
        return false;
    const auto samples = (std::int64_t) mpg123_length (h.get());
    s.samples = samples > 0 ? samples : 0;
    return samples >= 0;
}
} // namespace

bool readMpegStream (const std::string& path, MpegStream& stream)
{
    MpegStream s;
    if (! walkFrames (path, s) || ! scanLength (path, s))
        return false;
    stream = s;
    return true;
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
