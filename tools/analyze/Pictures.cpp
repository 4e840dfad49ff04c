#include "Pictures.h"

#include "Measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace qrv::analysis
{
namespace
{
// Fixed-point text, so that the same build writes the same bytes.
std::string fixed (double value, int decimals)
{
    char text[64];
    std::snprintf (text, sizeof text, "%.*f", decimals, value);
    return text;
}

constexpr double pictureRate = 48000.0;
constexpr int pointsPerDecade = 40;

std::vector<std::size_t> audioBandBins (const CoherentFrame& frame)
{
    return frame.logSpacedBins (20.0, 20000.0, pointsPerDecade);
}

// Columns: frequency, then the gain in dB at EQ 0 to 4 with the tube on, and with the tube off.
void writeEqResponses (std::ostream& out)
{
    const auto frame = responseFrame (pictureRate);
    const auto bins = audioBandBins (frame);

    std::vector<std::vector<ResponsePoint>> curves;
    for (const float eq : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
        curves.push_back (measureResponse ({ true, eq, 0.0f, 0.0f }, frame, bins));
    curves.push_back (measureResponse ({ false, 0.0f, 0.0f, 0.0f }, frame, bins));

    out << "# Gain in dB, stepped sines at -40 dBFS, 48 kHz, input and output 0 dB\n"
        << "\"Hz\" \"EQ 0\" \"EQ 1\" \"EQ 2\" \"EQ 3\" \"EQ 4\" \"tube off\"\n";

    for (std::size_t i = 0; i < bins.size(); ++i)
    {
        out << fixed (curves[0][i].frequencyHz, 3);
        for (const auto& curve : curves)
            out << ' ' << fixed (curve[i].gainDb, 4);
        out << '\n';
    }
}

// One block per host rate (gnuplot's index 0 to 3), each with its own frequencies.
void writeRateResponses (std::ostream& out)
{
    out << "# Gain in dB at EQ 4, tube on, stepped sines at -40 dBFS, input and output 0 dB\n";

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto frame = responseFrame (rate);
        out << "\"Hz\" \"" << fixed (rate / 1000.0, 1) << " kHz\"\n";

        for (const auto& point : measureResponse ({ true, 4.0f, 0.0f, 0.0f }, frame, audioBandBins (frame)))
            out << fixed (point.frequencyHz, 3) << ' ' << fixed (point.gainDb, 4) << '\n';

        out << "\n\n";
    }
}

// Sorted by the level reaching the tube: the single-precision pre-filter holds a level only to within
// a few per cent, so the held levels do not arrive in the order they were sent.
void writeTubeTransfer (std::ostream& out)
{
    out << "# Held levels at 48 kHz, EQ 0, input and output 0 dB\n"
        << "\"plug-in input\" \"tube input\" \"output\"\n";

    auto points = measureTubeTransfer (pictureRate, 1.5, 300);
    std::sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.tubeInput < b.tubeInput; });

    for (const auto& point : points)
        out << fixed (point.input, 4) << ' ' << fixed (point.tubeInput, 6) << ' ' << fixed (point.output, 6) << '\n';
}

// Rows: harmonic number and frequency, then the level in dBFS for each input level. The column
// titles carry each level's THD.
void writeTubeHarmonics (std::ostream& out)
{
    const CoherentFrame frame (pictureRate, 15);
    const auto bin = frame.nearestBin (1000.0);
    const std::size_t numHarmonics = 20;

    std::vector<HarmonicLevels> levels;
    for (const double dbfs : { -20.0, -6.0, 0.0 })
        levels.push_back (measureHarmonics ({ true, 0.0f, 0.0f, 0.0f }, frame, bin,
                                            static_cast<float> (std::pow (10.0, dbfs / 20.0)), numHarmonics));

    out << "# Harmonics of a " << fixed (frame.frequencyOf (bin), 2) << " Hz sine, 48 kHz, EQ 0, input and output 0 dB;"
        << " highest other bin:";
    for (const auto& l : levels)
        out << ' ' << fixed (l.otherPeakDbfs, 1) << " dBFS";
    out << "\n\"harmonic\" \"Hz\"";
    for (const auto& l : levels)
        out << " \"" << fixed (l.inputDbfs, 0) << " dBFS in, THD " << fixed (l.thdPercent, l.thdPercent < 1.0 ? 3 : 1) << " %\"";
    out << '\n';

    for (std::size_t m = 1; m <= numHarmonics; ++m)
    {
        out << m << ' ' << fixed (frame.frequencyOf (m * bin), 2);
        for (const auto& l : levels)
            out << ' ' << fixed (l.harmonicDbfs[m - 1], 2);
        out << '\n';
    }
}
} // namespace

std::vector<Picture> pictures()
{
    return { { "response-eq", writeEqResponses },
             { "response-rates", writeRateResponses },
             { "tube-transfer", writeTubeTransfer },
             { "tube-harmonics", writeTubeHarmonics } };
}

} // namespace qrv::analysis
