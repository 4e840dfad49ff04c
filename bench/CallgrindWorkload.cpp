/*
 * Runs one benchmark configuration, picked by name, for callgrind: it builds that Workload, plays
 * 20 uninstrumented warm-up blocks, then zeroes the counters and instruments only the requested
 * blocks. It prints the samples per channel so that an instruction count can be turned into a cost
 * per sample.
 */
#include "BenchSetup.h"

#include <valgrind/callgrind.h>

#include <cstdlib>
#include <iostream>
#include <string>

// Usage: qrv_callgrind_workload <configuration name> [blocks]
// Under callgrind with --instr-atstart=no only the blocks after the warm-up are counted.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: qrv_callgrind_workload <configuration> [blocks]\n";
        return 2;
    }

    const int blocks = argc > 2 ? std::atoi (argv[2]) : 200;

    for (const auto& c : qrvbench::configurations)
    {
        if (std::string (c.name) != argv[1])
            continue;

        juce::ScopedJuceInitialiser_GUI juce;
        qrvbench::Workload workload (c);

        for (int i = 0; i < 20; ++i)
            workload.processOneBlock();

        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < blocks; ++i)
            workload.processOneBlock();
        CALLGRIND_STOP_INSTRUMENTATION;

        // With the default 200 blocks this prints 102400 (200 × 512).
        std::cout << "samples_per_channel " << blocks * qrvbench::blockSize << "\n";
        return 0;
    }

    std::cerr << "unknown configuration " << argv[1] << "\n";
    return 2;
}
