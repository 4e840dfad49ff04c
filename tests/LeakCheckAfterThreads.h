#pragma once

// Under AddressSanitizer the leak check runs at exit: it stops every thread of the process with
// ptrace and reads its stack and thread-local storage. The framework detaches its threads, and
// stopping one (a plug-in module's message thread when its last instance goes, the timer thread
// at shutdown) returns before the thread has left the process. A thread caught half-way out
// crashes the checker ("Tracer caught signal 11"), and a test that passed is reported as failed.
// So the test programs hold the check back until the other threads are gone.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
 #define QRV_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QRV_TESTS_UNDER_ASAN 1
 #endif
#endif

namespace qrv::test
{
inline std::ptrdiff_t threadsInProcess()
{
    std::error_code error;
    std::filesystem::directory_iterator tasks ("/proc/self/task", error);
    return error ? 1 : std::distance (tasks, std::filesystem::directory_iterator());
}

// Gives up after a few seconds: a thread that never ends is left to the checker as it is.
inline void waitForOtherThreadsToLeave()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (threadsInProcess() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    if (const auto left = threadsInProcess(); left > 1)
        std::fprintf (stderr, "leak check: %d threads still running at exit\n", static_cast<int> (left - 1));
}

// Call first thing in main. Handlers registered with atexit run in reverse order, so this one runs
// after every static destructor registered later (the loaded modules' among them) and before the
// sanitizer's leak check, which registered itself when the process started.
inline void holdLeakCheckUntilThreadsEnd()
{
   #if QRV_TESTS_UNDER_ASAN
    std::atexit (waitForOtherThreadsToLeave);
   #endif
}
} // namespace qrv::test
