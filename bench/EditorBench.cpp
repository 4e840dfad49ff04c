// What opening the editor costs: building it (with the pictures already decoded, as for every
// opening after the first in a process), building it right after the image cache was emptied (the
// first opening in a process, which decodes every picture it loads), and painting it whole at
// display scales 1 and 2.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
std::unique_ptr<juce::AudioProcessorEditor> openEditor (PreampAudioProcessor& processor)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
}

void setInterfaceScale (PreampAudioProcessor& processor, float scale)
{
    auto* parameter = processor.apvts.getParameter (ParameterIDs::scale);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (scale));
}

void openWithPicturesCached (benchmark::State& state)
{
    PreampAudioProcessor processor;
    auto keep = openEditor (processor); // holds the decoded pictures in the cache

    for (auto _ : state)
        benchmark::DoNotOptimize (openEditor (processor));
}

void openDecodingEveryPicture (benchmark::State& state)
{
    PreampAudioProcessor processor;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        benchmark::DoNotOptimize (openEditor (processor));
    }
}

// Argument: display scale in percent; the interface scale is the default 65 %.
void paintWhole (benchmark::State& state)
{
    PreampAudioProcessor processor;
    setInterfaceScale (processor, 0.65f);
    auto editor = openEditor (processor);
    const float displayScale = (float) state.range (0) / 100.0f;

    for (auto _ : state)
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds(), true, displayScale));
}
} // namespace

BENCHMARK (openWithPicturesCached)->Unit (benchmark::kMillisecond);
BENCHMARK (openDecodingEveryPicture)->Unit (benchmark::kMillisecond);
BENCHMARK (paintWhole)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
