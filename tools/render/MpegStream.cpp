#include "MpegStream.h"

#include "FileWindow.h"

#include <mpg123.h>

#include <array>
#include <memory>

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

ssize_t readWindow (void* window, void* buffer, size_t bytes)
{
    return (ssize_t) static_cast<FileWindow*> (window)->read (buffer, (std::int64_t) bytes);
}
off_t seekWindow (void* window, off_t offset, int whence)
{
    return (off_t) static_cast<FileWindow*> (window)->seek ((std::int64_t) offset, whence);
}
// A stream the library cannot seek in: it then cannot guess a length from the file's size, and
// mpg123_framelength() gives the header frame's count, or only the frames it has seen so far.
off_t cannotSeek (void*, off_t, int) { return -1; }

Handle openWindow (FileWindow& window, bool seekable, long addFlags = 0, long removeFlags = 0)
{
    auto h = newHandle();
    if (h != nullptr && addFlags != 0)
        mpg123_param (h.get(), MPG123_ADD_FLAGS, addFlags, 0.0);
    if (h != nullptr && removeFlags != 0)
        mpg123_param (h.get(), MPG123_REMOVE_FLAGS, removeFlags, 0.0);
    if (h == nullptr || mpg123_replace_reader_handle (h.get(), readWindow, seekable ? seekWindow : cannotSeek, nullptr) != MPG123_OK
        || mpg123_open_handle (h.get(), &window) != MPG123_OK)
        return nullptr;
    return h;
}

// The header frame's count, and every frame's size, in one pass that decodes nothing.
bool walkFrames (FileWindow& window, MpegStream& s)
{
    // Without gapless decoding: with it the library passes over frames that lie wholly within the
    // encoder's delay (the first frame after the header at 16 to 24 kHz, whose frames are 576
    // samples against LAME's delay of 1105), and the count falls one short of the header's.
    auto h = openWindow (window, false, 0, MPG123_GAPLESS);
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_frameinfo2 first {};
    if (h == nullptr || mpg123_getformat (h.get(), &rate, &channels, &encoding) != MPG123_OK || mpg123_info2 (h.get(), &first) != MPG123_OK)
        return false;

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
    return true;
}

// The decoded length, as the library gives it after counting every frame: what the decoder will
// deliver, with the encoder's delay and padding (from a LAME header) taken off.
bool scanLength (FileWindow& window, MpegStream& s)
{
    auto h = openWindow (window, true);
    if (h == nullptr || mpg123_scan (h.get()) != MPG123_OK)
        return false;
    const auto samples = (std::int64_t) mpg123_length (h.get());
    s.samples = samples > 0 ? samples : 0;
    return samples >= 0;
}
} // namespace

bool readMpegStream (const std::string& path, MpegStream& stream, std::int64_t audioStart)
{
    MpegStream s;
    const auto walked = FileWindow::open (path, audioStart), scanned = FileWindow::open (path, audioStart);
    if (walked == nullptr || scanned == nullptr || ! walkFrames (*walked, s) || ! scanLength (*scanned, s))
        return false;
    stream = s;
    return true;
}

bool mpegFramesRunToTheEnd (const std::string& path, std::int64_t start)
{
    const auto window = FileWindow::open (path, start);
    auto h = window != nullptr ? openWindow (*window, false, MPG123_NO_RESYNC) : nullptr;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (h == nullptr || mpg123_getformat (h.get(), &rate, &channels, &encoding) != MPG123_OK)
        return false;
    int r;
    while ((r = mpg123_framebyframe_next (h.get())) == MPG123_OK || r == MPG123_NEW_FORMAT)
        ;
    return r == MPG123_DONE;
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
