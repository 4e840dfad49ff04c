#pragma once

#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

// The rules that keep a render from losing data: never write over an input (by any name), write
// into a temporary file beside the output and rename it into place only when it is complete, keep
// an existing output unless asked to replace it, and leave no temporary file behind when stopped.

struct FileIdentity
{
    dev_t device;
    ino_t inode;
    bool operator== (const FileIdentity& o) const noexcept { return device == o.device && inode == o.inode; }
};

// The identity of the file a path names, links followed; nothing if it does not exist.
std::optional<FileIdentity> identify (const std::string& path);

class TemporaryOutput
{
public:
    // A new, empty file in the folder of finalPath, with a hidden name of its own.
    static std::unique_ptr<TemporaryOutput> create (const std::string& finalPath, std::string& error);
    ~TemporaryOutput(); // removes the file unless it was committed

    int descriptor() const noexcept { return fd; }
    const std::string& path() const noexcept { return tempPath; }

    // Flushes the data to disk and renames the file to its final name. Without replace, an output
    // that appeared in the meantime is kept and the commit fails.
    bool commit (bool replace, std::string& error);

private:
    TemporaryOutput (std::string tempPath, std::string finalPath, int fd, int slot);
    void discard() noexcept;

    std::string tempPath, finalPath;
    int fd;
    int slot;
    bool committed = false;
};

// SIGINT, SIGTERM and SIGHUP ask the workers to stop; a second one removes every temporary file
// still open and ends the process at once. SIGPIPE is ignored.
void installStopHandlers();
bool stopRequested() noexcept;
int stopSignal() noexcept;
