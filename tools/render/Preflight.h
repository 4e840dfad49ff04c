#pragma once

#include "Options.h"
#include "Plan.h"

#include <string>
#include <vector>

// The checks made before any file is touched; each returns the refusal, or nothing.

// The inputs of this run: those on the command line, then the list's, then this run's shard of them.
std::string gatherInputs (const Options& options, std::vector<std::string>& inputs);

// A report may be neither an input nor an output, nor a folder.
std::string refuseReportPath (const std::string& report, const std::vector<std::string>& inputs, const Plan& plan);

// --quality must mean something for every output it would shape: each input is opened (its header
// only) to learn its format and rate. Inputs that cannot be opened are left to the render, which
// reports them as it reports any bad file.
std::string refuseQuality (const QualityOption& quality, const Plan& plan);
