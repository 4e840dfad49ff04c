#include "Plan.h"

#include "SafeOutput.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace
{
std::string outputFor (const std::string& input, const std::string& outputFile, const std::string& outputDir)
{
    if (! outputFile.empty())
        return outputFile;
    return (fs::path (outputDir) / fs::path (input).filename()).string();
}

// Two spellings of one path that does not exist yet ("out/a.wav", "out/./a.wav") are one output.
std::string canonicalPath (const std::string& path)
{
    std::error_code ignored;
    const auto canonical = fs::weakly_canonical (fs::absolute (path), ignored);
    return canonical.empty() ? path : canonical.string();
}
} // namespace

Plan planTasks (const std::vector<std::string>& inputs, const std::string& outputFile, const std::string& outputDir)
{
    struct Known
    {
        std::string path;
        std::optional<FileIdentity> identity;
    };
    std::vector<Known> known;
    for (const auto& input : inputs)
        known.push_back ({ input, identify (input) });

    Plan plan;
    std::vector<std::string> claimedOutputs;

    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const auto& input = known[i];
        bool duplicate = false;
        for (std::size_t j = 0; j < i && ! duplicate; ++j)
            duplicate = input.identity && known[j].identity == input.identity;
        if (duplicate)
        {
            plan.notes.push_back (input.path + " is a file already named earlier; rendered once");
            continue;
        }

        PlannedTask planned { { input.path, outputFor (input.path, outputFile, outputDir) }, {} };
        const auto outputIdentity = identify (planned.task.output);
        const auto outputKey = canonicalPath (planned.task.output);

        for (const auto& other : known)
            if (outputIdentity && other.identity == outputIdentity)
                planned.refusal = "its output " + planned.task.output + " is the input " + other.path
                                  + "; an input is never written over";

        for (const auto& claimed : claimedOutputs)
            if (planned.refusal.empty() && claimed == outputKey)
                planned.refusal = "another input already writes " + planned.task.output;

        claimedOutputs.push_back (outputKey);
        plan.tasks.push_back (std::move (planned));
    }

    return plan;
}
