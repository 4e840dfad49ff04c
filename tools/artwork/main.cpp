// Draws the six pictures of the editor and the standalone app's icon (48 and 256 pixels square), and
// writes them as PNG files:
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

    bool ok = writePng (artwork::makeBackground(), folder.getChildFile ("background.png"))
           && writePng (artwork::makeTube (false), folder.getChildFile ("tube_off.png"))
           && writePng (artwork::makeTube (true), folder.getChildFile ("tube_on.png"))
           && writePng (artwork::makeMixKnob(), folder.getChildFile ("knob_mix.png"));

    // The input and output knobs are the same picture, written as two identical files.
    const auto smallKnob = artwork::makeSmallKnob();
    ok = ok && writePng (smallKnob, folder.getChildFile ("knob_input.png"))
            && folder.getChildFile ("knob_input.png").copyFileTo (folder.getChildFile ("knob_output.png"));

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
