#pragma once

#include "BenchSignal.h"
#include "ProcessorRig.h"

namespace qrvbench
{

struct Configuration
{
    const char* name;
    bool tubeOn;
    float mix;
    float inputDb;
};

inline constexpr Configuration configurations[] = {
    { "tube_on_mix4_input10", true, 4.0f, 10.0f },
    { "tube_on_mix0", true, 0.0f, 0.0f },
    { "tube_off", false, 0.0f, 0.0f },
};

/** A prepared stereo processor at 48 kHz with 512-sample blocks, fed the voice loop. */
struct Workload
{
    qrvtest::ProcessorRig rig;
    VoiceLoop loop;
    juce::MidiBuffer midi;

    explicit Workload (const Configuration& c)
    {
        rig.prepare (sampleRate, blockSize);
        rig.setAll (c.tubeOn, c.mix, c.inputDb, 0.0f);
    }

    /** One block of the signal, or of digital silence. */
    void processOneBlock (bool silent = false)
    {
        loop.fillNextBlock (silent);
        float* pointers[] = { loop.block[0].data(), loop.block[1].data() };
        juce::AudioBuffer<float> buffer (pointers, numChannels, blockSize);
        rig.processor->processBlock (buffer, midi);
    }
};

} // namespace qrvbench
