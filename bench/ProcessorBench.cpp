#include "BenchSetup.h"

#include <benchmark/benchmark.h>

#include <string>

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

// What the chain costs as it falls silent: three seconds of the signal, then digital silence, on
// a fresh processor. Each benchmark times the one-second window that starts at windowStart
// seconds; everything before it is played untimed on every iteration.
constexpr double signalSeconds = 3.0;

void processWindow (benchmark::State& state, const qrvbench::Configuration& configuration, double windowStart)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockAt = [] (double seconds) { return (int) (seconds * qrvbench::sampleRate / qrvbench::blockSize); };
    const int signalBlocks = blockAt (signalSeconds);
    const int firstBlock = blockAt (windowStart);
    const int endBlock = blockAt (windowStart + 1.0);

    for (auto _ : state)
    {
        state.PauseTiming();
        qrvbench::Workload workload (configuration);
        for (int b = 0; b < firstBlock; ++b)
            workload.processOneBlock (b >= signalBlocks);
        state.ResumeTiming();

        for (int b = firstBlock; b < endBlock; ++b)
            workload.processOneBlock (b >= signalBlocks);
        benchmark::ClobberMemory();
    }

    using benchmark::Counter;
    state.counters["per_sample_per_channel"] = Counter ((endBlock - firstBlock) * qrvbench::blockSize * qrvbench::numChannels,
                                                        Counter::kIsIterationInvariantRate | Counter::kInvert);
}
} // namespace

int main (int argc, char** argv)
{
    for (const auto& c : qrvbench::configurations)
        benchmark::RegisterBenchmark (c.name, processBlocks, c);

    // The last second of the signal, then seconds 0-1, 1-2, 5-6, 9-10 and 39-40 of the silence.
    for (const auto* c : { &qrvbench::configurations[0], &qrvbench::configurations[2] })
        for (const double start : { signalSeconds - 1.0, signalSeconds, signalSeconds + 1.0, signalSeconds + 5.0,
                                    signalSeconds + 9.0, signalSeconds + 39.0 })
        {
            const auto label = start < signalSeconds ? std::string ("signal_last_second")
                                                     : "silence_" + std::to_string ((int) (start - signalSeconds)) + "s";
            benchmark::RegisterBenchmark ((std::string (c->name) + "/" + label).c_str(), processWindow, *c, start)
                ->Iterations (10)
                ->Unit (benchmark::kMillisecond);
        }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
