// libFuzzer target: the processor's setStateInformation on arbitrary bytes.
#include "PluginProcessor.h"
#include "StateChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built once: the processor's construction costs far more than a load, and carrying state from
    // one input to the next also tries loads on top of damaged state.
    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    static PreampAudioProcessor processor, reloaded;

    if (const auto problem = loadAndCheckProcessorState (processor, reloaded, data, size); ! problem.empty())
    {
        std::fprintf (stderr, "state check failed: %s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
