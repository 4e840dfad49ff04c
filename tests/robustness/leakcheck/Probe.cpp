// Moves the allocator on by N blocks of the size of its module's thread-local block, loads the
// module, touches the block and exits through the sanitizer's leak check. Prints where in its page
// the block landed, so that check-leak-check.sh can find the N that puts it 16 bytes in.
//
// Usage: qrv_leak_check_probe MODULE N
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int maxBlocks = 1024;
void* keptBlocks[maxBlocks]; // still reachable at exit: they are not leaks
} // namespace

int main (int argc, char** argv)
{
    const int blocks = argc == 3 ? std::atoi (argv[2]) : -1;

    if (blocks < 0 || blocks > maxBlocks)
    {
        std::fprintf (stderr, "usage: %s MODULE N (0 to %d)\n", argv[0], maxBlocks);
        return 2;
    }

    for (int i = 0; i < blocks; ++i)
        keptBlocks[i] = std::malloc (100);

    void* module = dlopen (argv[1], RTLD_NOW);

    if (module == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return 2;
    }

    using Touch = char* (*)();
    const auto touch = reinterpret_cast<Touch> (dlsym (module, "qrvTouchThreadLocalBlock"));
    const auto address = reinterpret_cast<std::uintptr_t> (touch());
    std::printf ("page offset %u\n", static_cast<unsigned> (address % 4096));
    return 0;
}
