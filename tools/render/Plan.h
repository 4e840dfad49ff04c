#pragma once

#include "RenderJob.h"

#include <string>
#include <vector>

struct PlannedTask
{
    RenderTask task;
    std::string refusal; // set: the file is not rendered, for this reason
};

struct Plan
{
    std::vector<PlannedTask> tasks;
    std::vector<std::string> notes; // inputs named twice, rendered once
};

// Pairs every input with its output (-o, or OUTDIR plus the input's name) and refuses, file by
// file, any output that is an input (by any path or link) or that another input already writes.
// Two spellings of one path that does not exist yet ("out/a.wav", "out/./a.wav") are one path.
std::string canonicalPath (const std::string& path);

// With --format EXT (formatExtension), the outputs in OUTDIR take that extension.
Plan planTasks (const std::vector<std::string>& inputs, const std::string& outputFile, const std::string& outputDir,
                const std::string& formatExtension = {});
