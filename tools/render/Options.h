#pragma once

#include "InputList.h"
#include "Knobs.h"
#include "Quality.h"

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
    std::string format;     // --format EXT: the outputs' format and extension with -d; empty: the inputs'

    std::optional<bool> tube;
    std::optional<float> eq, inputDb, outputDb; // snapped to the plug-in's grid
    std::string preset;                        // a factory preset's name, or a .vstpreset file
    std::string plugin;                        // empty: the installed bundle, else the built one

    BitDepth bits = BitDepth::asInput;
    QualityOption quality;                    // MP3 and Ogg Vorbis outputs
    int jobs = 0; // 0: one per core
    bool force = false;
    bool skipDone = false;                     // an output already made from this input, so, is kept

    std::string filesFrom;                     // a list of inputs, "-" for standard input
    bool nulSeparated = false;                 // the list's paths end in NUL, not newline
    Shard shard;                               // this run's part of the inputs
    std::string report;                        // JSON Lines, one object per input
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

// "16", "24", "32f" or "as input".
const char* bitDepthName (BitDepth bits);

// Applies the options that were given over settings (defaults or a preset's).
KnobSettings applyKnobOptions (const Options& options, KnobSettings settings);
