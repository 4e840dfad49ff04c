// Draws the six pictures of the editor, each at 1x and at 2x, and the standalone app's icon (48 and
// 256 pixels square), and writes them as PNG files:
//     qrv_artwork <output folder>
// The pictures are deterministic (fixed noise seeds), so running this again on the same fonts gives
// the same files. scripts/make-artwork.sh builds and runs it into resources/.

#include "Artwork.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, bytes) && file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qrv_artwork <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    bool ok = true;

    // Each picture twice, from the same drawing: the standard set, and the set drawn at twice the
    // pixel density for screens with more than one pixel per unit ("name@2x.png").
    for (const int density : { 1, 2 })
    {
        const auto file = [&] (const char* name) {
            return folder.getChildFile (juce::String (name) + (density == 1 ? "" : "@2x") + ".png");
        };

        ok = ok && writePng (artwork::makeBackground (density), file ("background"))
                && writePng (artwork::makeTube (false, density), file ("tube_off"))
                && writePng (artwork::makeTube (true, density), file ("tube_on"))
                && writePng (artwork::makeMixKnob (density), file ("knob_mix"));

        // The input and output knobs are the same picture, written as two identical files.
        ok = ok && writePng (artwork::makeSmallKnob (density), file ("knob_input"))
                && file ("knob_input").copyFileTo (file ("knob_output"));
    }

    // Not compiled into the plug-in: the app's icon, installed into the desktop's icon theme.
    for (const int size : { 48, 256 })
        ok = ok && writePng (artwork::makeIcon (size), folder.getChildFile ("icon_" + juce::String (size) + ".png"));

    juce::DeletedAtShutdown::deleteAll();

    if (! ok)
    {
        std::cerr << "qrv_artwork: could not write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
