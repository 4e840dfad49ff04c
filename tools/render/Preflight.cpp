/*
 * Runs after planning and before any file is written: it collects this run's inputs, keeps the
 * report file clear of every input, output and folder, and tries --quality against each output's
 * format. Each check returns an empty string when it has no objection, or else the message to
 * show.
 */
#include "Preflight.h"

#include "AudioFile.h"
#include "SafeOutput.h"

#include <filesystem>

// The shard is taken from the whole combined list, so N runs given the same command line and list
// each choose from the same sequence. If the list cannot be read, its error is returned and inputs
// hold only the command line's.
std::string gatherInputs (const Options& options, std::vector<std::string>& inputs)
{
    inputs = options.inputs;
    if (! options.filesFrom.empty())
    {
        std::vector<std::string> listed;
        std::string error;
        if (! readFileList (options.filesFrom, options.nulSeparated, listed, error))
            return error;
        inputs.insert (inputs.end(), listed.begin(), listed.end());
    }
    inputs = selectShard (inputs, options.shard);
    return {};
}

// Inputs exist, so they are compared by device and inode; outputs may not exist yet, so they are
// compared by canonical path. is_directory with an error_code answers false for a missing report
// instead of throwing.
std::string refuseReportPath (const std::string& report, const std::vector<std::string>& inputs, const Plan& plan)
{
    std::error_code ec;
    if (std::filesystem::is_directory (report, ec))
        return "the report " + report + " is a folder";

    if (const auto identity = identify (report))
        for (const auto& input : inputs)
            if (identify (input) == identity)
                return "the report " + report + " is the input " + input + "; an input is never written over";

    const auto key = canonicalPath (report);
    for (const auto& planned : plan.tasks)
        if (canonicalPath (planned.task.output) == key)
            return "the report " + report + " is the output of " + planned.task.input;
    return {};
}

// Each output's target is worked out as the render would work it out: the input's header info with
// the chosen output format in place. The first input whose encoding refuses the quality is named
// in the message.
std::string refuseQuality (const QualityOption& quality, const Plan& plan)
{
    if (! quality.given())
        return {};
    for (const auto& planned : plan.tasks)
    {
        std::string ignored, error;
        const auto input = InputFile::open (planned.task.input, ignored);
        if (input == nullptr)
            continue;
        OutputFormat format;
        SF_INFO target = input->info();
        if (! chooseOutputFormat (target, planned.task.format, BitDepth::asInput, format, ignored))
            continue; // refused when its turn comes
        target.format = format.sfFormat;
        Encoding encoding;
        if (! chooseEncoding (target, input->lossyStream(), quality, encoding, error))
            return planned.task.input + ": " + error;
    }
    return {};
}
