/*
 * Presents the bytes of a file from a start offset to its end as a separate seekable file, for
 * libsndfile's virtual I/O. Reads use pread at start plus the window's position, so the
 * descriptor's own offset is never used.
 */
#include "FileWindow.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<FileWindow> FileWindow::open (const std::string& path, std::int64_t start)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // start may equal the file's size, which gives an empty window; the length is fixed when the
    // window opens.
    if (::fstat (fd, &st) != 0 || start < 0 || start > (std::int64_t) st.st_size)
    {
        ::close (fd);
        return nullptr;
    }
    return std::unique_ptr<FileWindow> (new FileWindow (fd, start, (std::int64_t) st.st_size - start));
}

FileWindow::FileWindow (int f, std::int64_t s, std::int64_t n) : fd (f), start (s), length (n) {}

FileWindow::~FileWindow() { ::close (fd); }

std::int64_t FileWindow::seek (std::int64_t offset, int whence) noexcept
{
    const std::int64_t base = whence == SEEK_CUR ? position : whence == SEEK_END ? length : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    if (base + offset < 0)
        return -1;
    // A position past the end is allowed; read then returns 0.
    position = base + offset;
    return position;
}

std::int64_t FileWindow::read (void* buffer, std::int64_t bytes) noexcept
{
    // Example: with length 1000, position 990 and 64 bytes asked, 10 bytes are read.
    const auto wanted = std::max<std::int64_t> (0, std::min (bytes, length - position));
    std::int64_t got = 0;
    while (got < wanted)
    {
        const auto n = ::pread (fd, static_cast<char*> (buffer) + got, (size_t) (wanted - got), (off_t) (start + position + got));
        // An interrupted read retries, short reads loop, and 0 (end of the file) stops early.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    position += got;
    return got;
}
