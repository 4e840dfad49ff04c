/*
 * Pairs each input with its output path and decides, file by file, which pairs may be rendered.
 * Inputs are told apart by device and inode, so two paths to one file are rendered once, and an
 * output that lands on any input is refused. Outputs are compared by canonical path, because they
 * may not exist yet. Reasons go into each task's refusal and repeated inputs into the plan's
 * notes; the order of inputs is kept.
 */
#include "Plan.h"

#include "Formats.h"
#include "SafeOutput.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace fs = std::filesystem;

namespace
{
// With -o every input gets that one name, which checkOutputs allows for a single input only. With
// -d the input's file name goes under the folder: "in/a.flac" with "out" gives "out/a.flac" unless
// a format extension is given.
std::string outputFor (const std::string& input, const std::string& outputFile, const std::string& outputDir,
                       const std::string& formatExtension)
{
    if (! outputFile.empty())
        return outputFile;
    const auto output = (fs::path (outputDir) / fs::path (input).filename()).string();
    return formatExtension.empty() ? output : withExtension (output, formatExtension);
}

using IdentityKey = std::pair<dev_t, ino_t>;
IdentityKey keyOf (const FileIdentity& identity) { return { identity.device, identity.inode }; }
} // namespace

// weakly_canonical resolves the part of the path that exists and normalises the rest lexically, so
// "out/./a.wav" and "out/a.wav" agree before either exists. If the result is empty, the path is
// returned as given.
std::string canonicalPath (const std::string& path)
{
    std::error_code ignored;
    const auto canonical = fs::weakly_canonical (fs::absolute (path), ignored);
    return canonical.empty() ? path : canonical.string();
}

Plan planTasks (const std::vector<std::string>& inputs, const std::string& outputFile, const std::string& outputDir,
                const std::string& formatExtension)
{
    // Each existing input by its device and inode, under the first name it was given.
    std::vector<std::optional<FileIdentity>> identities;
    // emplace keeps the first name per file, so later paths to the same file never replace it in
    // messages.
    std::map<IdentityKey, std::string> firstNamed;
    for (const auto& input : inputs)
    {
        identities.push_back (identify (input));
        if (identities.back())
            firstNamed.emplace (keyOf (*identities.back()), input);
    }

    Plan plan;
    std::unordered_set<std::string> claimedOutputs;
    std::set<IdentityKey> planned;

    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const auto& input = inputs[i];
        // A second path to an already planned file is skipped with a note. Inputs that do not
        // exist have no identity and are not deduplicated; each still gets a task.
        if (identities[i] && ! planned.insert (keyOf (*identities[i])).second)
        {
            plan.notes.push_back (input + " is a file already named earlier; rendered once");
            continue;
        }

        PlannedTask task { { input, outputFor (input, outputFile, outputDir, formatExtension) }, {} };
        // -o: the output's name says its format (none: the input's); -d: --format, else the input's.
        task.task.format = formatForExtension (outputFile.empty() ? formatExtension : extensionOf (outputFile));
        const auto outputKey = canonicalPath (task.task.output);

        // The output is checked against every input, not only its own, so writing over an input
        // named later is refused too.
        if (const auto outputIdentity = identify (task.task.output))
            if (const auto named = firstNamed.find (keyOf (*outputIdentity)); named != firstNamed.end())
                task.refusal = "its output " + task.task.output + " is the input " + named->second
                               + "; an input is never written over";

        // The key is claimed even by a refused task, so a later input aiming at the same output is
        // refused as well.
        if (task.refusal.empty() && claimedOutputs.count (outputKey) > 0)
            task.refusal = "another input already writes " + task.task.output;

        claimedOutputs.insert (outputKey);
        plan.tasks.push_back (std::move (task));
    }

    return plan;
}
