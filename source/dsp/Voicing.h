#pragma once

#include "PeakingFilter.h"

#include <array>
#include <cstddef>

namespace qrv
{

/** One peaking section of the voicing. Every section is designed with the host rate but runs four
    times oversampled, so it acts at four times designHz in the audio. */
struct SectionVoicing
{
    float designHz;
    float twoPiF;     // single-precision 2 pi (6.2831855f) times designHz, rounded to float
    float q;
    float dbPerMix;   // cut G = dbPerMix x mix, so A = 10^((dbPerMix x mix) / 40)
};

/** The fixed pre-filter: a +0.1 dB bump that every sample passes first. */
inline constexpr SectionVoicing preFilterVoicing { 20.0f, 125.66371f, 0.7f, 0.0f };
inline constexpr float preFilterA = 1.0057731f; // 10^(0.1 / 40)

inline constexpr std::size_t numVoicingSections = 7;

/** The voicing equaliser, in the order a sample passes it: cuts that deepen with mix. */
inline constexpr std::array<SectionVoicing, numVoicingSections> voicingSections { {
    //  design Hz   2 pi f       Q     dB per mix       acts at
    {     10.0f,    62.831856f, 0.3f, -6.0f },  //      40 Hz
    {    200.0f,  1256.6371f,   1.0f, -2.0f },  //     800 Hz
    {    800.0f,  5026.5483f,   3.0f, -1.0f },  //    3200 Hz
    {   1300.0f,  8168.1411f,   2.0f, -1.0f },  //    5200 Hz
    {  11000.0f, 69115.039f,    4.0f, -1.0f },  //   44000 Hz
    {   3915.0f, 24598.672f,    2.0f, -1.0f },  //   15660 Hz
    {   4500.0f, 28274.334f,    1.0f, -0.1f },  //   18000 Hz
} };

/** Every coefficient of the chain for one block. */
struct ChainCoefficients
{
    PeakingCoefficients preFilter;
    std::array<PeakingCoefficients, numVoicingSections> voicing;
};

/** Designs the pre-filter and the seven voicing sections for one block from the host rate and mix.
    Neighbouring sections with the same cut per mix share one A (sections 3 to 6). */
inline ChainCoefficients designChain (float fs, float mix) noexcept
{
    ChainCoefficients result;
    result.preFilter = designPeaking (preFilterVoicing.twoPiF, fs, preFilterVoicing.q, preFilterA);

    float A = 0.0f;
    float previousDbPerMix = 0.0f; // no section has 0 dB per mix, so the first always computes A

    for (std::size_t i = 0; i < numVoicingSections; ++i)
    {
        const auto& section = voicingSections[i];

        if (section.dbPerMix < previousDbPerMix || section.dbPerMix > previousDbPerMix)
            A = std::pow (10.0f, (section.dbPerMix * mix) / 40.0f);

        previousDbPerMix = section.dbPerMix;
        result.voicing[i] = designPeaking (section.twoPiF, fs, section.q, A);
    }

    return result;
}

} // namespace qrv
