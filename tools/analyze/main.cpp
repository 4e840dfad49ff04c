// Measures the processor and draws the pictures in docs/: the data files first, then a PNG from
// each with gnuplot.
//
//   qrv-analyze [--data-only] [--scripts <folder of .gp files>] <output folder>
//
// Writes <output folder>/data/<name>.dat and <output folder>/<name>.png for every picture.

#include "Pictures.h"

#include <JuceHeader.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#ifndef QRV_ANALYZE_SCRIPTS
 #error "QRV_ANALYZE_SCRIPTS names the folder of the gnuplot scripts"
#endif

namespace
{
constexpr const char* usage =
    "usage: qrv-analyze [--data-only] [--scripts <folder>] <output folder>\n"
    "Measures the processor and writes <output folder>/data/<name>.dat, then draws\n"
    "<output folder>/<name>.png from each with gnuplot (not with --data-only).\n"
    "  --scripts <folder>  the gnuplot scripts (default: the source tree's tools/analyze/plots)\n";

// The parsed command line. Its fields are filled by parse and read by draw and main.
struct Options
{
    bool dataOnly = false;
    // Unless --scripts is given, the scripts come from the folder compiled in through
    // QRV_ANALYZE_SCRIPTS.
    juce::File scripts { QRV_ANALYZE_SCRIPTS };
    juce::File output;
};

// Relative paths are resolved against the current directory. --help or -h prints the usage and
// exits with 0 at once. A --scripts with nothing after it, any other option, or a second folder
// makes parse return false.
bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            std::exit (0);
        }
        if (arg == "--data-only")
            options.dataOnly = true;
        else if (arg == "--scripts" && i + 1 < argc)
            options.scripts = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (! arg.startsWith ("-") && options.output == juce::File())
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            return false;
    }

    // Fails when no output folder was named, even if every argument was valid.
    return options.output != juce::File();
}

bool writeData (const qrv::analysis::Picture& picture, const juce::File& file)
{
    std::ostringstream text;
    picture.writeData (text);
    // The whole text is built in memory first and then replaces the file in one write, with "\n"
    // line ends and no Unicode header.
    return file.replaceWithText (text.str(), false, false, "\n");
}

// gnuplot <scripts>/<name>.gp, told where its data, its output and the shared style are.
bool draw (const qrv::analysis::Picture& picture, const Options& options, const juce::File& data)
{
    const auto quoted = [] (const juce::File& f) { return "'" + f.getFullPathName() + "'"; };
    const auto png = options.output.getChildFile (juce::String (picture.name) + ".png");
    // Passed with -e before the script, so the script can read data, out and style as string
    // variables.
    const auto variables = "data=" + quoted (data) + "; out=" + quoted (png)
                         + "; style=" + quoted (options.scripts.getChildFile ("style.gp"));

    juce::ChildProcess gnuplot;
    if (! gnuplot.start (juce::StringArray { "gnuplot", "-e", variables,
                                             options.scripts.getChildFile (juce::String (picture.name) + ".gp").getFullPathName() }))
    {
        std::cerr << "qrv-analyze: cannot start gnuplot\n";
        return false;
    }

    // Reads gnuplot's output until it finishes, so the exit code below is final.
    const auto messages = gnuplot.readAllProcessOutput();
    // A missing or empty PNG counts as a failure even when gnuplot exits with 0.
    if (gnuplot.getExitCode() != 0 || png.getSize() == 0)
    {
        std::cerr << "qrv-analyze: gnuplot failed on " << picture.name << ".gp:\n" << messages;
        return false;
    }

    std::cout << png.getFullPathName() << std::endl;
    return true;
}
} // namespace

// Returns 2 on bad arguments and 1 on the first failed write or drawing. Files written before a
// failure stay in place.
int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::cerr << usage;
        return 2;
    }

    // The framework is set up before any picture builds a processor.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto dataFolder = options.output.getChildFile ("data");
    if (! dataFolder.createDirectory())
    {
        std::cerr << "qrv-analyze: cannot create " << dataFolder.getFullPathName() << '\n';
        return 1;
    }

    // Each picture's data is written and then drawn before the next picture starts, in the order
    // pictures() returns them.
    for (const auto& picture : qrv::analysis::pictures())
    {
        const auto data = dataFolder.getChildFile (juce::String (picture.name) + ".dat");
        if (! writeData (picture, data))
        {
            std::cerr << "qrv-analyze: cannot write " << data.getFullPathName() << '\n';
            return 1;
        }
        // Each written path is printed on its own line, as draw does for every PNG.
        std::cout << data.getFullPathName() << std::endl;

        if (! options.dataOnly && ! draw (picture, options, data))
            return 1;
    }

    return 0;
}
