// libFuzzer target: the whole stored-state path as a host drives it. The built module is loaded
// with dlopen and its audio component gets the bytes through IComponent::setState, so the
// framework's trailer handling runs before the processor sees anything.
#include "StateChecks.h"
#include "Vst3Module.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Vst3Module module (builtBundlePath());
    static PluginInstance plugin (module);

    if (const auto problem = loadAndCheckComponentState (plugin, data, size); ! problem.empty())
    {
        std::fprintf (stderr, "component state check failed: %s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
