// libFuzzer target: qrv-render's tag path. The bytes are a tagged input file, read by TagLib and
// carried into a finished output, which must keep its audio and its resume record.
#include "MetadataCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto problem = carryTagsAndCheck (data, size); ! problem.empty())
    {
        std::fprintf (stderr, "metadata check failed: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
