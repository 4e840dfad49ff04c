#include "BenchSetup.h"

#include <benchmark/benchmark.h>

namespace
{
void processBlocks (benchmark::State& state, const qrvbench::Configuration& configuration)
{
    juce::ScopedJuceInitialiser_GUI juce;
    qrvbench::Workload workload (configuration);

    for (auto _ : state)
    {
        workload.processOneBlock();
        benchmark::ClobberMemory();
    }

    // Seconds per host sample per channel, and the share of one core that real time at 48 kHz
    // stereo takes.
    using benchmark::Counter;
    state.counters["per_sample_per_channel"] = Counter (qrvbench::blockSize * qrvbench::numChannels,
                                                        Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["cpu_per_audio_second"] = Counter (qrvbench::blockSize / qrvbench::sampleRate,
                                            Counter::kIsIterationInvariantRate | Counter::kInvert);
}
} // namespace

int main (int argc, char** argv)
{
    for (const auto& c : qrvbench::configurations)
        benchmark::RegisterBenchmark (c.name, processBlocks, c);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
