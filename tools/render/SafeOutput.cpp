#include "SafeOutput.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<int> pendingSignal { 0 };

// Read once before any thread starts: asking for the mask means setting it.
const mode_t creationMask = [] { const auto m = ::umask (022); ::umask (m); return m; }();

// The temporary files open right now, in storage a signal handler may read.
constexpr int maxTemporaries = 512;
struct Slot
{
    std::atomic<bool> used { false };
    char path[4096] {};
};
std::array<Slot, maxTemporaries> temporaries;

int claimSlot (const std::string& path)
{
    if (path.size() >= sizeof (Slot::path))
        return -1;
    for (int i = 0; i < maxTemporaries; ++i)
    {
        bool expected = false;
        if (temporaries[(std::size_t) i].used.load() || ! temporaries[(std::size_t) i].used.compare_exchange_strong (expected, true))
            continue;
        std::memcpy (temporaries[(std::size_t) i].path, path.c_str(), path.size() + 1);
        return i;
    }
    return -1;
}

void releaseSlot (int slot)
{
    if (slot >= 0)
        temporaries[(std::size_t) slot].used.store (false);
}

extern "C" void onStopSignal (int signalNumber)
{
    if (pendingSignal.exchange (signalNumber) == 0)
        return;

    for (auto& t : temporaries)
        if (t.used.load())
            ::unlink (t.path);
    ::_exit (128 + signalNumber);
}

bool renameNoReplace (const char* from, const char* to)
{
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // A file system without the flag: a hard link cannot replace either.
    if (::link (from, to) != 0)
        return false;
    ::unlink (from);
    return true;
}
} // namespace

std::optional<FileIdentity> identify (const std::string& path)
{
    struct stat st {};
    if (::stat (path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity { st.st_dev, st.st_ino };
}

TemporaryOutput::TemporaryOutput (std::string t, std::string f, int d, int s)
    : tempPath (std::move (t)), finalPath (std::move (f)), fd (d), slot (s)
{
}

std::unique_ptr<TemporaryOutput> TemporaryOutput::create (const std::string& finalPath, std::string& error)
{
    // Absolute: the file is committed on a worker thread, and the host layer changes the process's
    // working folder for a moment whenever it loads a plug-in instance for the next file.
    std::error_code ec;
    const auto target = std::filesystem::absolute (finalPath, ec);
    if (ec)
    {
        error = "cannot resolve the output path " + finalPath + ": " + ec.message();
        return nullptr;
    }
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path (".");
    std::string pattern = (folder / ("." + target.filename().string() + ".qrv-XXXXXX")).string();

    // The slot is claimed before the file exists, so that a stop at any moment finds it.
    const int slot = claimSlot (pattern);
    if (slot < 0)
    {
        error = "too many outputs open at once, or the output path is too long";
        return nullptr;
    }

    std::string path = pattern;
    const int fd = ::mkostemp (path.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot create a file in " + folder.string() + ": " + std::strerror (errno);
        releaseSlot (slot);
        return nullptr;
    }
    std::memcpy (temporaries[(std::size_t) slot].path, path.c_str(), path.size() + 1);
    // mkostemp makes the file private; the output gets the permissions any new file would.
    ::fchmod (fd, 0666 & ~creationMask);
    return std::unique_ptr<TemporaryOutput> (new TemporaryOutput (path, target.string(), fd, slot));
}

TemporaryOutput::~TemporaryOutput()
{
    discard();
}

void TemporaryOutput::discard() noexcept
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
    if (! committed)
        ::unlink (tempPath.c_str());
    releaseSlot (slot);
    slot = -1;
}

bool TemporaryOutput::commit (bool replace, std::string& error)
{
    if (::fsync (fd) != 0)
    {
        error = std::string ("cannot save the output: ") + std::strerror (errno);
        return false;
    }

    const bool renamed = replace ? ::rename (tempPath.c_str(), finalPath.c_str()) == 0
                                 : renameNoReplace (tempPath.c_str(), finalPath.c_str());
    if (! renamed)
    {
        error = errno == EEXIST ? finalPath + " appeared while rendering; kept it (--force replaces)"
                                : "cannot move the output into place: " + std::string (std::strerror (errno));
        return false;
    }

    committed = true;
    discard();
    return true;
}

void installStopHandlers()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction (s, &action, nullptr);

    // A reader that goes away (qrv-render ... | head) must not end the process mid-file.
    ::signal (SIGPIPE, SIG_IGN);
}

bool stopRequested() noexcept { return pendingSignal.load() != 0; }
int stopSignal() noexcept { return pendingSignal.load(); }
