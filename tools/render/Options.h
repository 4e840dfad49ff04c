#pragma once

#include "Knobs.h"

#include <optional>
#include <string>
#include <vector>

enum class BitDepth
{
    asInput,
    int16,
    int24,
    float32
};

struct Options
{
    std::vector<std::string> inputs;
    std::string outputFile; // -o: one input, one output
    std::string outputDir;  // -d: any number of inputs, each by its own name

    std::optional<bool> tube;
    std::optional<float> eq, inputDb, outputDb; // snapped to the plug-in's grid
    std::string preset;                        // a factory preset's name, or a .vstpreset file
    std::string plugin;                        // empty: the installed bundle, else the built one

    BitDepth bits = BitDepth::asInput;
    int jobs = 0; // 0: one per core
    bool force = false;
    bool quiet = false;
    bool samplePeak = false;    // sample peaks in and out
    bool truePeakInput = false; // the input's true peak too (the output's is measured by default)
    bool help = false;
    bool version = false;

    // One line for every value that was moved onto the plug-in's grid.
    std::vector<std::string> snapped;
};

struct ParsedOptions
{
    Options options;
    std::string error; // empty when the command line is valid
};

// Reads the command line (without the program name). Refuses unknown options, missing and
// out-of-range values and contradictory outputs with a message that names what is allowed.
ParsedOptions parseOptions (const std::vector<std::string>& arguments);

std::string usageText();

// Applies the options that were given over settings (defaults or a preset's).
KnobSettings applyKnobOptions (const Options& options, KnobSettings settings);
