// Ours beside the free peers, each loaded through the framework's host layers, on qrv_bench's
// workload (48 kHz stereo, 512-sample blocks, the voice loop) and its measure (CPU time of the
// processing thread per host sample per channel). Rounds are interleaved and each round starts
// one contender later, so that no plug-in always runs first or right after the same neighbour;
// the minimum and the median over the rounds are reported.
//
// Usage: qrv_peer_bench [--rounds N] [--seconds S] [--only TEXT]
//   N rounds (default 15) of S seconds of audio per contender (default 5); TEXT picks the
//   contenders whose names contain it.

#include "BenchSignal.h"
#include "Contenders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
using qrvbench::blockSize;
using qrvbench::numChannels;

struct Entry
{
    const qrvbench::Contender* contender;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    qrvbench::VoiceLoop loop;
    juce::MidiBuffer midi;
    std::vector<double> nanoseconds; // per host sample per channel, one per round

    void processOneBlock()
    {
        loop.fillNextBlock();
        processBlockInPlace();
    }

    // A stereo plug-in takes both channels; a mono one runs once per channel, each on its own.
    void processBlockInPlace()
    {
        if (instances.size() == 1)
        {
            float* both[] = { loop.block[0].data(), loop.block[1].data() };
            juce::AudioBuffer<float> buffer (both, numChannels, blockSize);
            instances[0]->processBlock (buffer, midi);
            return;
        }

        for (std::size_t ch = 0; ch < instances.size(); ++ch)
        {
            float* one[] = { loop.block[ch].data() };
            juce::AudioBuffer<float> buffer (one, 1, blockSize);
            instances[ch]->processBlock (buffer, midi);
        }
    }
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The second second of the signal through the contender (after any fade-in or bypass ramp): every
// output sample finite, the output not silent and not the input handed back.
juce::String checkProcesses (Entry& e)
{
    const int blocksPerSecond = (int) (qrvbench::sampleRate / blockSize);
    for (int b = 0; b < blocksPerSecond; ++b)
        e.processOneBlock();

    float largestChange = 0.0f, largestOutput = 0.0f;
    for (int b = 0; b < blocksPerSecond; ++b)
    {
        e.loop.fillNextBlock();
        const auto input = e.loop.block;
        e.processBlockInPlace();

        for (std::size_t ch = 0; ch < numChannels; ++ch)
            for (int n = 0; n < blockSize; ++n)
            {
                const float y = e.loop.block[ch][(std::size_t) n];
                if (! std::isfinite (y))
                    return "output not finite";
                largestChange = std::max (largestChange, std::abs (y - input[ch][(std::size_t) n]));
                largestOutput = std::max (largestOutput, std::abs (y));
            }
    }

    constexpr float threshold = 1.0e-4f; // -80 dBFS
    if (largestOutput < threshold)
        return "output silent";
    if (largestChange < threshold)
        return "output equal to the input";
    return {};
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string loadAverage()
{
    juce::StringArray fields;
    fields.addTokens (juce::File ("/proc/loadavg").loadFileAsString(), " ", {});
    fields.removeRange (3, fields.size());
    return fields.joinIntoString (" ").toStdString();
}
} // namespace

int main (int argc, char** argv)
{
    int rounds = 15;
    double seconds = 5.0;
    juce::String only;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--rounds") rounds = std::max (1, std::atoi (argv[i + 1]));
        else if (option == "--seconds") seconds = std::max (0.1, std::atof (argv[i + 1]));
        else if (option == "--only") only = argv[i + 1];
        else
        {
            std::fprintf (stderr, "usage: qrv_peer_bench [--rounds N] [--seconds S] [--only TEXT]\n");
            return 2;
        }
    }
    if (argc % 2 == 0)
    {
        std::fprintf (stderr, "usage: qrv_peer_bench [--rounds N] [--seconds S] [--only TEXT]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<Entry>> entries;
    bool anyFailed = false;

    for (const auto& c : qrvbench::contenders())
    {
        if (only.isNotEmpty() && ! juce::String (c.name).containsIgnoreCase (only))
            continue;

        auto e = std::make_unique<Entry>();
        e->contender = &c;
        juce::String whyNot;
        e->instances = qrvbench::prepareInstances (c, whyNot);
        if (e->instances.empty())
        {
            std::printf ("skipped %s: %s\n", c.name, whyNot.toRawUTF8());
            continue;
        }
        if (const auto fault = checkProcesses (*e); fault.isNotEmpty())
        {
            std::printf ("FAILED  %s: %s\n", c.name, fault.toRawUTF8());
            anyFailed = true;
            continue;
        }
        entries.push_back (std::move (e));
    }

    const auto blocksPerRound = std::max (1, (int) std::lround (seconds * qrvbench::sampleRate / blockSize));
    const auto samplesPerRound = (double) blocksPerRound * blockSize * numChannels;
    std::printf ("%zu contenders, %d rounds of %d blocks each; load average before: %s\n", entries.size(), rounds,
                 blocksPerRound, loadAverage().c_str());

    const auto n = entries.size();
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < n; ++k)
        {
            auto& e = *entries[(k + (std::size_t) r) % n];
            const auto start = threadCpuSeconds();
            for (int b = 0; b < blocksPerRound; ++b)
                e.processOneBlock();
            e.nanoseconds.push_back ((threadCpuSeconds() - start) * 1.0e9 / samplesPerRound);
        }

    std::printf ("load average after: %s\n\n", loadAverage().c_str());
    std::printf ("| Plug-in | Host layer | Oversampling | Settings | Min ns | Median ns | Min relative to ours (VST3) |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
    const auto least = [] (const Entry& e) { return *std::min_element (e.nanoseconds.begin(), e.nanoseconds.end()); };
    const auto ours = std::find_if (entries.begin(), entries.end(),
                                    [] (const auto& e) { return e->contender == &qrvbench::contenders().front(); });
    const auto reference = ours != entries.end() ? least (**ours) : 0.0;
    for (const auto& e : entries)
    {
        const auto& c = *e->contender;
        const char* layer = c.layer == qrvbench::HostLayer::vst3 ? "VST3" : c.layer == qrvbench::HostLayer::lv2 ? "LV2" : "LADSPA";
        const auto relative = reference > 0.0 ? juce::String (least (*e) / reference, 2) : juce::String ("-");
        std::printf ("| %s | %s%s | %s | %s | %.1f | %.1f | %s |\n", c.name, layer, c.mono ? " (mono, one per channel)" : "",
                     c.oversampling, c.settingsText, least (*e), median (e->nanoseconds), relative.toRawUTF8());
    }
    return anyFailed ? 1 : 0;
}
