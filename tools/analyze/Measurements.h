#pragma once

#include "CoherentFrame.h"
#include "ProcessorUnderTest.h"

#include <cstddef>
#include <vector>

namespace qrv::analysis
{

/** Peak level of the sines for small-signal responses: -40 dBFS. The tube's curve bends the
    fundamental by less than 0.001 dB there, and its harmonics stay near -100 dB. */
inline constexpr float smallSignalAmplitude = 0.01f;

/** How long every measurement runs before the frame it reads: long enough for the slowest
    recursion of the chain (the 40 Hz cut at its deepest) to have died away. */
inline constexpr double settleSeconds = 0.5;

struct ResponsePoint
{
    double frequencyHz;
    double gainDb;
};

/** Stepped sines: each bin's sine, of the given peak amplitude, runs through a fresh processor (two
    bins at a time, one per channel, the channels being independent) for settleSeconds and then one
    frame; the gain is the output's amplitude in that bin over the input's. */
std::vector<ResponsePoint> measureResponse (const PanelSettings& settings, const CoherentFrame& frame,
                                            const std::vector<std::size_t>& bins,
                                            float amplitude = smallSignalAmplitude);

struct TransferPoint
{
    double input;     // the level held at the plug-in's input
    double tubeInput; // the same level after the pre-filter, as it reaches the tube stage
    double output;    // the plug-in's output with the tube on (EQ 0, gains 0 dB)
};

/** The tube stage's curve for held (DC) levels from -maxLevel to +maxLevel in numSteps + 1 steps,
    each held until the chain has settled. The tube's input is read from the same levels with the
    tube off, where the pre-filter alone acts, so that its gain at DC does not bend the curve. */
std::vector<TransferPoint> measureTubeTransfer (double sampleRate, double maxLevel, int numSteps);

struct HarmonicLevels
{
    double inputDbfs;
    std::vector<double> harmonicDbfs; // [0] is the fundamental
    double thdPercent;                // every harmonic below half the rate against the fundamental
    double otherPeakDbfs;             // the highest bin that is no harmonic: noise and spurs
};

/** The harmonics of one coherent sine at peak amplitude `amplitude` through the processor. */
HarmonicLevels measureHarmonics (const PanelSettings& settings, const CoherentFrame& frame, std::size_t bin,
                                 float amplitude, std::size_t numHarmonics);

double gainToDb (double gain) noexcept;

} // namespace qrv::analysis
