#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The bytes of a file from `start` to its end, read as a file of their own. The MPEG audio of a
// file whose ID3v2 tag claims more bytes than the file holds is handed to libsndfile and
// libmpg123 this way, starting at the first frame TagLib found after the tag's readable frames:
// both libraries would otherwise skip the tag's whole declared size, and with it the audio.
class FileWindow final
{
public:
    static std::unique_ptr<FileWindow> open (const std::string& path, std::int64_t start);
    ~FileWindow();

    std::int64_t size() const noexcept { return length; }
    std::int64_t tell() const noexcept { return position; }
    // As lseek() does, within the window; -1 for a position before its start.
    std::int64_t seek (std::int64_t offset, int whence) noexcept;
    // Up to `bytes` from the position on; -1 on a read error.
    std::int64_t read (void* buffer, std::int64_t bytes) noexcept;

    FileWindow (const FileWindow&) = delete;
    FileWindow& operator= (const FileWindow&) = delete;

private:
    FileWindow (int fd, std::int64_t start, std::int64_t length);

    int fd;
    std::int64_t start, length;
    std::int64_t position = 0;
};
