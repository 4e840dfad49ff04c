// libFuzzer target: the LV2 state path as a host drives it. The built LV2 module is loaded with
// dlopen and gets the bytes through its state interface as the stored state text, so the
// framework's decoding runs before the processor sees anything.
#include "Lv2Module.h"
#include "StateChecks.h"

#include <JuceHeader.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: at exit the framework's shutdown would race the static destructors.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* module = new Lv2Module (builtLv2BundlePath());
    // A host offering everything, and one offering only urid:map that leaves the atom ports
    // unconnected, as PipeWire's filter-chain does.
    static auto* plugin = new Lv2Instance (*module, 48000.0, 512);
    static auto* sparseHost = new Lv2Instance (*module, 48000.0, 512, lv2SparseHostSetup());
    juce::ignoreUnused (juceInitialiser);

    for (auto* instance : { plugin, sparseHost })
        if (const auto problem = loadAndCheckLv2State (*instance, data, size); ! problem.empty())
        {
            std::fprintf (stderr, "LV2 state check failed: %s\n", problem.c_str());
            std::abort();
        }

    return 0;
}
