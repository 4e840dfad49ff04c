// Compiled into every program of an AddressSanitizer tree (cmake/QRVAsanOptions.cmake), so that a
// test run by hand behaves as it does in CI. ASAN_OPTIONS still applies on top of these defaults.
//
// intercept_tls_get_addr=0: the runtime of clang 14 (and of clang up to 16 and GCC up to 13) keeps
// track of the thread-local blocks of loaded modules, and guesses their layout: a block that starts
// 16 bytes into a page is taken to carry the header glibc 2.19 to 2.24 put in front of it, and the
// two words before it are read as the block's address and size. Since glibc 2.25 there is no such
// header; when the allocator happens to place a block there (which depends on every allocation
// before it, so it looks like chance), the leak check at exit scans a made-up range and its tracer
// crashes ("Tracer caught signal 11") after every test has passed. The plug-in modules our tests
// load have thread_local variables. Nothing is lost by turning the guess off: glibc allocates these
// blocks with malloc, so the leak check still reaches them, and what they point to, from the
// thread's own storage.
#include <sanitizer/asan_interface.h>

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
