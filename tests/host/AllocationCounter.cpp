/*
 * Counts heap allocations made on one thread by defining the C allocation entry points and
 * forwarding each one to glibc's internal allocator. A counter registers its own field through a
 * thread-local pointer at construction and clears it at destruction. Counters do not nest: the
 * newest one takes the counts, and destroying any one stops counting on that thread. Freeing is
 * never counted.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Under sanitizers these definitions would clash with the sanitizer's allocator, so they are
    // compiled out.
    #define QRV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define QRV_COUNT_ALLOCATIONS 0
    #endif
#endif

#ifndef QRV_COUNT_ALLOCATIONS
    #define QRV_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Null means no counter is live on this thread. Allocations on other threads never touch another
// thread's counter.
thread_local int* activeCount = nullptr;

void noteAllocation() noexcept
{
    if (activeCount != nullptr)
        ++*activeCount;
}
} // namespace

AllocationCounter::AllocationCounter() { activeCount = &allocations; }
AllocationCounter::~AllocationCounter() { activeCount = nullptr; }
// Callers can skip allocation checks in builds that compile the counting out.
bool AllocationCounter::isAvailable() { return QRV_COUNT_ALLOCATIONS != 0; }

#if QRV_COUNT_ALLOCATIONS
// glibc's own allocator under its internal names; operator new calls malloc.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

// Each replacement counts one call and then forwards, so one call counts once however much it
// allocates.
void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size)
{
    // A realloc counts even when it shrinks a block or receives a null pointer.
    noteAllocation();
    return __libc_realloc (memory, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    // aligned_alloc is served by the same internal memalign.
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *memory = __libc_memalign (alignment, size);
    // POSIX reports failure of posix_memalign through the return value, not errno.
    return *memory != nullptr ? 0 : ENOMEM;
}
}
#endif
