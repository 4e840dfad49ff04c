/*
 * Turns the command-line words into an Options value and one error message, and supplies the help
 * text, the bit-depth names and the merge of given knobs over default or preset settings. Parser
 * walks the arguments once, left to right. Each option's handler may take the following word as
 * its value, and the first error ends the walk. After a clean walk, checkOutputs judges the
 * combinations of outputs, lists and formats that no single option can judge alone. The error
 * string is the only failure channel: parseOptions returns it beside whatever options were
 * gathered.
 */
#include "Options.h"

#include "Formats.h"

#include <presets/FactoryPresets.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int maxJobs = 256;

// Accepts only text that strtod consumes whole and that yields a finite number: "2.5" passes,
// while "2.5dB", "" and "inf" fail, as does a value out of double's range (ERANGE). errno is
// cleared first because strtod sets it only on failure.
bool parseNumber (const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod (text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite (value);
}

// The refusal is built from the knob's own option name, range, unit and step, so the message
// always matches the limits parseKnob enforces.
std::string rangeText (const Knob& knob)
{
    const auto& r = knob.range;
    return knob.option + std::string (" takes ") + formatValue (r, r.start) + " to " + formatValue (r, r.end)
           + knob.unit + " in steps of " + formatValue (r, r.step);
}

// Holds a reference to the arguments, not a copy, so it must not outlive them; parseOptions uses
// it within a single expression.
class Parser
{
public:
    explicit Parser (const std::vector<std::string>& a) : args (a) {}

    ParsedOptions run()
    {
        // Stopping at the first error keeps the message about the first fault, and later words are
        // not misread as values of a broken option.
        while (error.empty() && index < args.size())
            next();

        // The combination checks run only on a clean walk, so they never overwrite an earlier,
        // more specific message.
        if (error.empty())
            checkOutputs();

        return { std::move (options), std::move (error) };
    }

private:
    void next()
    {
        // A copy, because the value lambda below advances index and reads args again.
        const std::string arg = args[index++];

        // After "--" every word is an input, even one starting with '-'.
        if (arg == "--" )
        {
            while (index < args.size())
                options.inputs.push_back (args[index++]);
            return;
        }

        // A lone "-" counts as an input, like any word not starting with '-'.
        if (arg.size() < 2 || arg[0] != '-')
        {
            options.inputs.push_back (arg);
            return;
        }

        // --name=value as well as --name value
        std::string name = arg;
        std::optional<std::string> attached;
        // Only words starting with "--" split at '='. So "-o=x" stays whole and is refused as an
        // unknown option, and "--format=" attaches an empty value, which setOnce refuses.
        if (const auto eq = arg.find ('='); arg.rfind ("--", 0) == 0 && eq != std::string::npos)
        {
            name = arg.substr (0, eq);
            attached = arg.substr (eq + 1);
        }

        // Takes the attached text if there is one, or else the next word, whatever it starts with.
        // So "--input -3" hands "-3" to the range check rather than reading it as an option. At
        // the end of the list it records the error and returns nothing, and the handler does
        // nothing.
        auto value = [&]() -> std::optional<std::string>
        {
            if (attached)
                return attached;
            if (index < args.size())
                return args[index++];
            error = name + " needs a value";
            return std::nullopt;
        };

        // A flag with "=value" records an error, which ends the walk, so the flag it also sets
        // never takes effect.
        auto flag = [&] (bool& target)
        {
            if (attached)
                error = name + " takes no value";
            target = true;
        };

        // Repeating a flag, --tube or a knob simply sets it again. String options go through
        // setOnce, which refuses a repeat.
        if (name == "-h" || name == "--help") flag (options.help);
        else if (name == "--version") flag (options.version);
        else if (name == "-f" || name == "--force") flag (options.force);
        else if (name == "-q" || name == "--quiet") flag (options.quiet);
        else if (name == "--sample-peak") flag (options.samplePeak);
        else if (name == "--true-peak-input") flag (options.truePeakInput);
        else if (name == "--skip-done") flag (options.skipDone);
        else if (name == "-0" || name == "--null") flag (options.nulSeparated);
        else if (name == "--files-from") { if (auto v = value()) setOnce (options.filesFrom, *v, name); }
        else if (name == "--report") { if (auto v = value()) setOnce (options.report, *v, name); }
        else if (name == "--shard") { if (auto v = value()) parseShard (*v, options.shard, error); }
        else if (name == "--quality") { if (auto v = value()) parseQuality (*v, options.quality, error); }
        else if (name == "-o" || name == "--output-file") { if (auto v = value()) setOnce (options.outputFile, *v, name); }
        else if (name == "-d" || name == "--output-dir") { if (auto v = value()) setOnce (options.outputDir, *v, name); }
        else if (name == "--format") { if (auto v = value()) setOnce (options.format, *v, name); }
        else if (name == "--preset") { if (auto v = value()) setOnce (options.preset, *v, name); }
        else if (name == "--plugin") { if (auto v = value()) setOnce (options.plugin, *v, name); }
        else if (name == "--tube") { if (auto v = value()) parseTube (*v); }
        else if (name == "--eq") { if (auto v = value()) parseKnob (eqKnob, *v, options.eq); }
        else if (name == "--input") { if (auto v = value()) parseKnob (inputKnob, *v, options.inputDb); }
        else if (name == "--output") { if (auto v = value()) parseKnob (outputKnob, *v, options.outputDb); }
        else if (name == "--bits") { if (auto v = value()) parseBits (*v); }
        else if (name == "-j" || name == "--jobs") { if (auto v = value()) parseJobs (*v); }
        else
            error = "unknown option " + name + " (see --help)";
    }

    // An empty target means "not given", so an empty value could not be told apart from no value;
    // it is refused instead.
    void setOnce (std::string& target, const std::string& value, const std::string& name)
    {
        if (! target.empty())
            error = name + " given twice";
        else if (value.empty())
            error = name + " needs a value";
        else
            target = value;
    }

    // Only the exact lower-case words count; "On" or "1" is refused.
    void parseTube (const std::string& v)
    {
        if (v == "on")
            options.tube = true;
        else if (v == "off")
            options.tube = false;
        else
            error = "--tube takes on or off, not '" + v + "'";
    }

    // The range check runs on the parsed double before snapping, so a value outside the ends is
    // refused rather than pulled in. A value between the plug-in's steps, such as "--eq 1.23" with
    // steps of 0.1, is stored snapped and noted in options.snapped with the text as typed.
    void parseKnob (const Knob& knob, const std::string& v, std::optional<float>& target)
    {
        double value = 0.0;
        const auto& r = knob.range;
        if (! parseNumber (v, value) || value < r.start || value > r.end)
        {
            error = rangeText (knob) + ", not '" + v + "'";
            return;
        }

        const float snapped = snapToGrid (r, (float) value);
        target = snapped;
        // The tolerance absorbs float rounding. An on-grid 0.3 differs from its float by about
        // 1e-8, so it draws no note.
        if (std::fabs ((double) snapped - value) > 1.0e-6)
            options.snapped.push_back (std::string (knob.panelName) + " " + v + " snapped to " + formatValue (r, snapped)
                                       + knob.unit + " (the plug-in's steps of " + formatValue (r, r.step) + ")");
    }

    // Exact spellings only; without --bits the value stays asInput.
    void parseBits (const std::string& v)
    {
        if (v == "16") options.bits = BitDepth::int16;
        else if (v == "24") options.bits = BitDepth::int24;
        else if (v == "32f") options.bits = BitDepth::float32;
        else error = "--bits takes 16, 24 or 32f, not '" + v + "'";
    }

    // strtol base 10 with the end check refuses "4x", "", "0" and "300", and errno catches
    // overflow. strtol also accepts leading spaces and a sign, so "+4" passes.
    void parseJobs (const std::string& v)
    {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol (v.c_str(), &end, 10);
        if (v.empty() || errno != 0 || end != v.c_str() + v.size() || n < 1 || n > maxJobs)
            error = "--jobs takes a whole number from 1 to " + std::to_string (maxJobs) + ", not '" + v + "'";
        else
            options.jobs = (int) n;
    }

    // The first matching case wins, and each later case assumes the earlier ones passed. Help and
    // version skip every check. No inputs together with no output passes, which is the usage
    // text's second form, the built-in test phrase. Inputs from --files-from are not read yet,
    // which is why that option is required to come with -d.
    void checkOutputs()
    {
        if (options.help || options.version)
            return;
        if (! options.outputFile.empty() && ! options.outputDir.empty())
            error = "give either -o OUTPUT or -d OUTDIR, not both";
        else if (! options.filesFrom.empty() && options.outputDir.empty())
            error = "--files-from needs -d OUTDIR";
        else if (options.nulSeparated && options.filesFrom.empty())
            error = "--null reads the list of --files-from; give one";
        else if (! options.outputFile.empty() && options.inputs.size() > 1)
            error = "-o names one output file; with " + std::to_string (options.inputs.size()) + " inputs use -d OUTDIR";
        else if (! options.inputs.empty() && options.outputFile.empty() && options.outputDir.empty())
            error = "say where to write: -o OUTPUT (one input) or -d OUTDIR";
        else if (! options.format.empty() && ! options.outputFile.empty())
            error = "--format goes with -d OUTDIR; with -o the output's name says its format";
        else if (! options.format.empty())
            checkFormat ("--format " + options.format, normalisedExtension (options.format));
        else if (! options.outputFile.empty() && ! extensionOf (options.outputFile).empty())
            checkFormat ("-o " + options.outputFile, extensionOf (options.outputFile));
    }

    // "WAV", ".wav" and "wav" alike.
    static std::string normalisedExtension (const std::string& text)
    {
        // The "x." prefix makes the text a file name for extensionOf. A leading dot is dropped
        // first so ".wav" does not become "x..wav".
        return extensionOf ("x." + (text.rfind (".", 0) == 0 ? text.substr (1) : text));
    }

    // formatForExtension yields 0 for an extension with no writable format. With --format, the
    // normalised extension is stored back, so later code sees it rather than the text as typed; an
    // -o name is left untouched.
    void checkFormat (const std::string& given, const std::string& extension)
    {
        if (formatForExtension (extension) == 0)
            error = given + ": ." + extension + " names no format qrv-render writes (" + writableExtensions() + ")";
        else if (! options.format.empty())
            options.format = extension;
    }

    const std::vector<std::string>& args;
    std::size_t index = 0;
    Options options;
    std::string error;
};
} // namespace

ParsedOptions parseOptions (const std::vector<std::string>& arguments)
{
    return Parser (arguments).run();
}

// asInput breaks out to the final return, which also answers for any value outside the
// enumerators.
const char* bitDepthName (BitDepth bits)
{
    switch (bits)
    {
        case BitDepth::int16: return "16";
        case BitDepth::int24: return "24";
        case BitDepth::float32: return "32f";
        case BitDepth::asInput: break;
    }
    return "as input";
}

// Each option given replaces its setting; one not given keeps the value passed in, so knobs on the
// command line win over a preset.
KnobSettings applyKnobOptions (const Options& o, KnobSettings s)
{
    s.tube = o.tube.value_or (s.tube);
    s.eq = o.eq.value_or (s.eq);
    s.inputDb = o.inputDb.value_or (s.inputDb);
    s.outputDb = o.outputDb.value_or (s.outputDb);
    return s;
}

// The preset lines are built from factoryPresets, so the help follows the compiled-in presets.
// Their indent matches the option descriptions' column.
std::string usageText()
{
    std::string presets;
    for (const auto& p : factoryPresets)
        presets += std::string ("                       \"") + p.name + "\": " + p.effect + "\n";

    return "Usage: qrv-render [options] INPUT... (-o OUTPUT | -d OUTDIR)\n"
           "       qrv-render [options] [-d OUTDIR]      (no input: renders the built-in test phrase)\n"
           "\n"
           "Processes recordings through the QRV Vocal Preamp VST3 plug-in, as a DAW plays them.\n"
           "\n"
           "The panel:\n"
           "  --tube on|off        the TUBE switch (default on)\n"
           "  --eq 0..4            depth of the voicing cuts, steps of 0.1 (default 0)\n"
           "  --input 0..10        input gain in dB, steps of 1 (default 0)\n"
           "  --output 0..10       output attenuation in dB, steps of 1 (default 0)\n"
           "  --preset NAME|FILE   a preset by name (factory, or saved in ~/.vst3/presets/Tovren Audio\n"
           "                       International/QRV Vocal Preamp) or a .vstpreset file; knobs given as well win:\n"
           + presets +
           "\n"
           "Files:\n"
           "  -o, --output-file F  the output file (one input only)\n"
           "  -d, --output-dir D   the output folder (made if missing); outputs keep the inputs' names\n"
           "  --format EXT         with -d: write every output in this format (wav, aiff, flac, ogg, opus, mp3, ...),\n"
           "                       named with this extension; with -o the output's extension says the format\n"
           "  --bits 16|24|32f     output sample format (default: as the input); 16 and 24 are dithered\n"
           "  -f, --force          replace existing outputs (an input is never written over)\n"
           "  --skip-done          keep an output already made from the same input with the same settings\n"
           "                       and plug-in version, and count it as done (see Large batches in the README)\n"
           "  --quality Q          MP3 and Ogg Vorbis outputs: a bit rate, 8k..320k (constant for MP3), or a\n"
           "                       quality level 0..10, 10 the best (variable); default: about the input's rate\n"
           "  -j, --jobs N         files processed at once, each by a fresh plug-in instance (default: cores)\n"
           "  -q, --quiet          no progress bar: one line per file\n"

           "  --true-peak-input    the input's true peak (dBTP) instead of its sample peak (dBFS)\n"
           "  --sample-peak        the output's sample peak (dBFS) instead of its true peak (dBTP)\n"
           "  --plugin PATH        the VST3 bundle (default ~/.vst3/QRV Vocal Preamp.vst3, else the built one)\n"
           "  -h, --help           this text\n"
           "  --version            the version\n"
           "\n"
           "Large batches:\n"
           "  --files-from FILE    more inputs, one path a line (FILE - : standard input); with -d only\n"
           "  -0, --null           the list's paths end in NUL instead (find -print0)\n"
           "  --shard K/N          render only part K of N of the inputs (1 <= K <= N): N runs with the same\n"
           "                       inputs and K = 1..N render each input once, split by the inputs' names\n"
           "  --report FILE        append one JSON object a line per input (JSON Lines), as each file ends\n"
           "\n"
           "Formats: what libsndfile reads (WAV, BWF, RF64, AIFF, FLAC, Ogg, MP3, ...), mono or stereo, 8 to 384 kHz.\n"
           "An output named with -o is written in the format its extension names (wav, aiff, aif, flac, ogg,\n"
           "opus, mp3, ...; no extension: the input's); with -d it keeps its input's format unless --format.\n"
           "Each output has its input's rate and channels, and its tags: all of them from the same kind of tag,\n"
           "the common fields and the front cover from another; level tags (ReplayGain, R128) are dropped.\n"
           "Every file's integrated loudness (EBU R128) is reported before and after, with the input's\n"
           "sample peak and the output's true peak.\n"
           "Exit status: 0 if every file was rendered (or, with --skip-done, already done), 1 if any failed,\n"
           "2 for a wrong command line, 128 + the signal's number if interrupted.\n";
}
