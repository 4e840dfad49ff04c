#pragma once

#include "SpawnedProcess.h"

#include <juce_core/juce_core.h>

#include <string>

// A spoken take as users feed the plug-in: espeak-ng's voice, made a 48 kHz stereo 32-bit float
// file by sox, the right channel 4 dB below the left, the left's peak at `peakDb`. Speech has the
// near-silent gaps between words (down to 1e-6 and below) where filter memory gets small enough
// to be cleared, which tones never reach. espeak-ng is deterministic for one version, and every
// comparison here runs both sides on the same file. False, with the reason in the log, when
// espeak-ng or sox is missing or fails.
inline bool writeSpokenTake (const juce::File& file, double peakDb, const std::string& logFile)
{
    const auto spoken = file.getSiblingFile (file.getFileNameWithoutExtension() + "-espeak.wav");
    const auto pathOf = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };

    if (runProgram ({ "espeak-ng", "-w", pathOf (spoken), "Testing, one two. The quick brown fox jumps over the lazy dog." }, 60.0, logFile) != 0)
        return false;

    return runProgram ({ "sox", pathOf (spoken), "-r", "48000", "-b", "32", "-e", "floating-point", pathOf (file),
                         "remix", "1", "1v0.63", "norm", std::to_string (peakDb) },
                       60.0, logFile)
        == 0;
}
