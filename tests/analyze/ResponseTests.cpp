#include "DesignedResponse.h"
#include "Measurements.h"

#include <gtest/gtest.h>

#include <sstream>

using qrv::analysis::PanelSettings;

namespace
{
std::string describe (const PanelSettings& s, double sampleRate)
{
    std::ostringstream text;
    text << sampleRate << " Hz, tube " << (s.tubeOn ? "on" : "off") << ", EQ " << s.eq << ", input " << s.inputDb
         << " dB, output " << s.outputDb << " dB";
    return text.str();
}

struct ResponseCase
{
    double sampleRate;
    PanelSettings settings;
};

// Every EQ setting the pictures show at 48 kHz; at the other rates the two ends of the knob, a
// setting between the steps with both gains, and the tube off (where the gains do nothing).
std::vector<ResponseCase> responseCases()
{
    std::vector<ResponseCase> cases;
    for (const float eq : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
        cases.push_back ({ 48000.0, { true, eq, 0.0f, 0.0f } });

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        if (rate < 48000.0 || rate > 48000.0)
        {
            cases.push_back ({ rate, { true, 0.0f, 0.0f, 0.0f } });
            cases.push_back ({ rate, { true, 4.0f, 0.0f, 0.0f } });
        }
        cases.push_back ({ rate, { true, 2.5f, 6.0f, 3.0f } });
        cases.push_back ({ rate, { false, 4.0f, 10.0f, 3.0f } });
    }
    return cases;
}
} // namespace

// The stepped-sine measurement behind the pictures, through the real processor, against the
// designed response (DesignedResponse.h) from 20 Hz to 20 kHz.
//  - From 250 Hz up it agrees within 0.004 dB. That covers the tube curve's bend at the measuring
//    level (-0.0003 dB) and the oversampler's passband: flat within 0.0005 dB up to 0.44 of the host
//    rate, 0.002 dB down at 20.5 kHz at 44.1 kHz. (Its transition band begins above that, 3.4 dB down
//    at 21.8 kHz at 44.1 kHz, which is why the band stops at 20 kHz.)
//  - Below 250 Hz the pre-filter (designed at 20 Hz) and the 40 Hz section run in single
//    precision with poles within w^2 of z = 1, and their rounding noise leaves the measured gain
//    off by up to 0.003 dB at 48 kHz and 0.03 dB at 192 kHz, growing with the square of the rate:
//    0.05 dB holds there.
TEST (MeasuredResponse, MatchesTheDesignedResponseAtEveryRate)
{
    for (const auto& c : responseCases())
    {
        const auto frame = qrv::analysis::responseFrame (c.sampleRate);
        const auto measured = qrv::analysis::measureResponse (c.settings, frame, frame.logSpacedBins (20.0, 20000.0, 6));
        ASSERT_GE (measured.size(), 19u);

        for (const auto& point : measured)
        {
            const double designed = qrvtest::designedGainDb (c.settings, c.sampleRate, point.frequencyHz);
            EXPECT_NEAR (point.gainDb, designed, point.frequencyHz < 250.0 ? 0.05 : 0.004)
                << describe (c.settings, c.sampleRate) << ", at " << point.frequencyHz << " Hz";
        }
    }
}
