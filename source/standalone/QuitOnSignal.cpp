/*
 * Installs SIGTERM and SIGINT handlers that write a byte into a non-blocking pipe. The event loop
 * watches the pipe and calls onQuit on the message thread; the destructor restores the previous
 * handlers.
 */
#include "QuitOnSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The handler can reach no object, so the write end is shared here; it is -1 while no pipe is set
// up.
volatile std::sig_atomic_t signalPipeWriteEnd = -1;

extern "C" void requestQuitFromSignal (int)
{
    // errno is restored because write may change it under the interrupted code.
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (signalPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitOnSignal::QuitOnSignal (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    signalPipeWriteEnd = pipeEnds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char drained[16];
        // The pipe is drained so its descriptor stops being readable, and signals that arrived
        // together give one call.
        while (::read (fd, drained, sizeof (drained)) > 0) {}

        onQuit();
    });

    struct sigaction action {};
    action.sa_handler = requestQuitFromSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, &previousTerm);
    sigaction (SIGINT, &action, &previousInt);
}

QuitOnSignal::~QuitOnSignal()
{
    if (pipeEnds[0] < 0)
        return;

    sigaction (SIGTERM, &previousTerm, nullptr);
    sigaction (SIGINT, &previousInt, nullptr);
    signalPipeWriteEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
