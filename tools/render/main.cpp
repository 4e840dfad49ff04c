// qrv-render: processes recordings through the QRV Vocal Preamp VST3 plug-in from the command line.
// See usageText() in Options.cpp, and the README.

#include "Batch.h"
#include "HostedProcessor.h"
#include "JsonReport.h"
#include "Preflight.h"
#include "Presets.h"
#include "SafeOutput.h"
#include "TestPhrase.h"

#include <PluginHost.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include <unistd.h>

namespace
{
// Exit 1 means the plug-in, the test phrase, the output folder or a render failed. Exit 2 means
// the command line was refused. A stop exits with 128 plus the signal number instead.
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// Every refusal prints one prefixed line on stderr and yields the usage exit code.
int refuse (const std::string& message)
{
    std::cerr << "qrv-render: " << message << "\n";
    return exitUsage;
}

// The knobs a render uses: the plug-in's defaults, then the preset's, then those given.
bool resolveKnobs (const Options& options, juce::AudioPluginInstance& probe, KnobSettings& knobs, std::string& error)
{
    // Without a preset, knobs keeps the value passed in, and only the command-line options are
    // laid over it.
    if (! options.preset.empty())
    {
        juce::MemoryBlock preset;
        if (! findPreset (options.preset, preset, error))
            return false;
        // Loading the preset changes the probe's state, and readKnobs reads it back. The probe
        // itself is discarded once the knobs are settled.
        if (! PluginHost::loadPresetFile (probe, preset))
        {
            error = "'" + options.preset + "' is not a preset of this plug-in";
            return false;
        }
        knobs = readKnobs (probe);
    }
    // Options are applied last, so they override the preset.
    knobs = applyKnobOptions (options, knobs);
    return true;
}

// With no input, the built-in phrase is the input: written next to the processed file.
bool addTestPhrase (Options& options, std::string& error)
{
    namespace fs = std::filesystem;
    // The folder is the output file's folder if one was given, otherwise the output folder,
    // otherwise the current one. A bare file name has an empty parent, which the next line maps to
    // ".".
    const fs::path folder = ! options.outputFile.empty() ? fs::path (options.outputFile).parent_path()
                                                          : fs::path (options.outputDir.empty() ? "." : options.outputDir);
    std::error_code ignored;
    // Errors are ignored here: if the folder cannot be made, writeTestPhrase fails and reports
    // why.
    fs::create_directories (folder.empty() ? "." : folder, ignored);

    const auto dry = (folder / "qrv-dry.wav").string();
    if (! writeTestPhrase (dry, options.force, error))
        return false;
    std::cout << "Test phrase: " << dry << "\n";

    // The phrase becomes the only input, and the output folder is cleared. Unless an output file
    // was given, the result is qrv-processed.wav next to qrv-dry.wav.
    options.inputs = { dry };
    if (options.outputFile.empty())
        options.outputFile = (folder / "qrv-processed.wav").string();
    options.outputDir.clear();
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    auto parsed = parseOptions ({ argv + 1, argv + argc });
    if (! parsed.error.empty())
        return refuse (parsed.error);

    auto& options = parsed.options;
    if (options.help)
    {
        std::cout << usageText();
        return 0;
    }
    if (options.version)
    {
        std::cout << "qrv-render " << JUCE_STRINGIFY (QRV_VERSION) << " (QRV Vocal Preamp, Tovren Audio International)\n";
        return 0;
    }

    // A list or a shard may leave this run nothing to do; that is not the test phrase's cue.
    const bool inputsGiven = ! options.inputs.empty() || ! options.filesFrom.empty();
    // Input selection is checked before the plug-in is loaded, so a bad selection costs nothing.
    // inputsGiven is taken before gatherInputs can empty the list.
    if (const auto refusal = gatherInputs (options, options.inputs); ! refusal.empty())
        return refuse (refusal);

    installStopHandlers();
    juce::ScopedJuceInitialiser_GUI framework;

    BatchSettings settings;
    settings.bundle = chooseBundle (options.plugin);
    settings.job.bits = options.bits;
    settings.job.replace = options.force;
    settings.job.truePeak = ! options.samplePeak;
    settings.job.truePeakInput = options.truePeakInput;
    settings.job.skipDone = options.skipDone;
    settings.job.quality = options.quality;
    settings.job.rendererVersion = JUCE_STRINGIFY (QRV_VERSION);
    // A jobs value of 0 or less means one job per hardware thread. hardware_concurrency may return
    // 0, so the count is held at 1 or more.
    settings.jobs = options.jobs > 0 ? options.jobs : (int) std::max (1u, std::thread::hardware_concurrency());

    {
        juce::String loadError;
        // This probe instance exists only to resolve the knobs and read the version. Its enclosing
        // block destroys it before the batch starts.
        auto probe = PluginHost::load (settings.bundle, 48000.0, renderBlockSize, loadError);
        if (probe == nullptr)
        {
            std::cerr << "qrv-render: cannot load the plug-in " << settings.bundle << ": " << loadError << "\n";
            return exitFailed;
        }

        std::string error;
        if (! resolveKnobs (options, *probe, settings.knobs, error))
            return refuse (error);
        settings.job.pluginVersion = probe->getPluginDescription().version.toStdString();
        settings.job.knobs = describe (settings.knobs);
    }

    for (const auto& line : options.snapped)
        std::cout << line << "\n";
    std::cout << "Plug-in: " << settings.bundle << "\n"
              << "Settings: " << describe (settings.knobs) << "\n";

    // Inputs were named, but none fell to this shard. That counts as success with nothing to do,
    // not as a cue for the test phrase.
    if (options.inputs.empty() && inputsGiven)
    {
        std::cout << "No input in shard " << options.shard.index << "/" << options.shard.count << "\n";
        return 0;
    }
    if (options.inputs.empty())
    {
        std::string error;
        if (! addTestPhrase (options, error))
        {
            std::cerr << "qrv-render: " << error << "\n";
            return exitFailed;
        }
    }

    const auto plan = planTasks (options.inputs, options.outputFile, options.outputDir, options.format);
    if (const auto refusal = refuseQuality (options.quality, plan); ! refusal.empty())
        return refuse (refusal);
    std::unique_ptr<JsonReport> report;
    if (! options.report.empty())
    {
        // The report path is checked against the inputs and the plan before it is opened. A
        // failure at either step is a usage refusal.
        std::string error = refuseReportPath (options.report, options.inputs, plan);
        if (error.empty())
            report = JsonReport::open (options.report, settings.knobs, settings.job, error);
        if (report == nullptr)
            return refuse (error);
        // The callback captures report by reference. Both report and the batch live in main, so
        // report outlives every call.
        settings.onResult = [&report] (const RenderTask& t, const RenderResult& r, double s) { report->write (t, r, s); };
    }
    // The output folder is made once, before any render starts.
    if (! options.outputDir.empty())
    {
        std::error_code error;
        std::filesystem::create_directories (options.outputDir, error);
        if (error)
        {
            std::cerr << "qrv-render: cannot make the folder " << options.outputDir << ": " << error.message() << "\n";
            return exitFailed;
        }
    }

    // Progress bars appear only when stderr is a terminal and quiet is off.
    const bool bars = ! options.quiet && ::isatty (STDERR_FILENO) == 1;
    Progress progress (plan.tasks.size(), settings.jobs, bars);
    for (const auto& note : plan.notes)
        progress.print ("note: " + note);

    const auto outcome = renderBatch (plan.tasks, settings, progress);
    progress.close();

    // A stop takes precedence over failures. SIGINT, for example, exits with 128 + 2 = 130.
    if (stopRequested())
    {
        std::cerr << "qrv-render: stopped; " << outcome.rendered << " rendered, " << outcome.skipped << " already done, " << outcome.notStarted
                  << " not started, no partial output left\n";
        return 128 + stopSignal();
    }
    if (outcome.failed > 0)
    {
        // The total counts failed, rendered and skipped files. Tasks that were never started are
        // not included.
        std::cerr << "qrv-render: " << outcome.failed << " of " << outcome.failed + outcome.rendered + outcome.skipped
                  << " files failed\n";
        return exitFailed;
    }
    return 0;
}
