/*
 * Turns the --quality option, and what an input tells of its own bit rate, into libsndfile encoder
 * settings for MP3 and Ogg Vorbis outputs. parseQuality reads the text as either a bit rate (a
 * trailing k) or a level from 0 to 10. chooseEncoding then takes, in order, the option, the
 * input's constant frame rate (MP3 only), the input's average rate, or a default level. It fills
 * an Encoding with a bit-rate mode, a compression level (0 best, 1 worst) and a readable
 * description. MP3 rates are snapped to the rates that mpegRatesFor allows at the sample rate.
 * Vorbis is set only through a level, found from the table of nominal rates.
 */
#include "Quality.h"

#include "MpegStream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// libvorbis's nominal bit rates for stereo at 44.1 kHz, quality levels 0 to 10, in kbit/s.
constexpr std::array<double, 11> vorbisStereoKbps { 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500 };
constexpr double defaultLevel = 8.0; // MP3: LAME's V2; Vorbis: about 256 kbit/s in stereo

bool isMpeg (const SF_INFO& info) { return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }
// Vorbis is told by its subtype, since an Ogg container alone does not fix the codec; MP3 is told
// by its container type.
bool isVorbis (const SF_INFO& info) { return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS; }

std::string number (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    return text;
}

// The Vorbis level whose nominal rate is the one asked, interpolated; mono takes half a stereo's.
double vorbisLevelFor (double kbps, int channels)
{
    // Mono is looked up at twice its rate. Mono 80 kbit/s becomes stereo 160, which equals entry
    // 5, giving 4 + 32/32 = 5.0. Stereo 200 lies between 192 and 224, giving 6 + 8/32 = 6.25.
    // Rates of 64 or less give 0, and rates above 500 give 10.
    const double stereo = kbps * (channels == 1 ? 2.0 : 1.0);
    if (stereo <= vorbisStereoKbps.front())
        return 0.0;
    for (std::size_t q = 1; q < vorbisStereoKbps.size(); ++q)
        if (stereo <= vorbisStereoKbps[q])
            return (double) (q - 1) + (stereo - vorbisStereoKbps[q - 1]) / (vorbisStereoKbps[q] - vorbisStereoKbps[q - 1]);
    return 10.0;
}

double vorbisKbpsAt (double level, int channels)
{
    // The inverse of vorbisLevelFor. The clamp to 9 keeps q + 1 inside the table: level 10 gives
    // 320 + 1 x 180 = 500, and level 6.25 gives 192 + 0.25 x 32 = 200.
    const auto q = (std::size_t) std::clamp ((int) level, 0, 9);
    const double stereo = vorbisStereoKbps[q] + (level - (double) q) * (vorbisStereoKbps[q + 1] - vorbisStereoKbps[q]);
    return channels == 1 ? stereo / 2.0 : stereo;
}

int nearestAllowed (const MpegRates& rates, double kbps)
{
    int best = rates.allowed[0];
    // The strict < keeps the earlier rate when two are equally near.
    for (int i = 0; i < rates.count; ++i)
        if (std::fabs (rates.allowed[i] - kbps) < std::fabs (best - kbps))
            best = rates.allowed[i];
    return best;
}

// libsndfile turns a level c into (int) (highest - c x (highest - lowest)) kbit/s; a quarter
// kbit/s above the wanted rate keeps the truncation from landing one below it.
double levelForKbps (const MpegRates& rates, int kbps)
{
    // With highest 320 and lowest 32, asking for 192 gives (320 - 192 - 0.25) / 288 = 127.75 /
    // 288. libsndfile then computes 320 - 127.75 = 192.25 and truncates it to 192. Rates outside
    // the range clamp the level to 0 or 1.
    return std::clamp ((rates.highest - kbps - 0.25) / (double) (rates.highest - rates.lowest), 0.0, 1.0);
}

void mpegAtRate (const SF_INFO& input, int kbps, int mode, Encoding& e)
{
    // kbps is expected to be one of the allowed rates already; the callers pass it through
    // nearestAllowed or clamp it.
    const auto rates = mpegRatesFor (input.samplerate);
    e.bitrateMode = mode;
    e.compressionLevel = levelForKbps (rates, kbps);
    e.description = "MP3 " + std::to_string (kbps) + " kbit/s " + (mode == SF_BITRATE_MODE_CONSTANT ? "constant" : "average");
}

void atLevel (const SF_INFO& input, double level, Encoding& e)
{
    // Level 10 maps to compression 0, the best. Level 8 maps to 0.2, shown as LAME V2, since the V
    // number is 10 - level. For Vorbis the bit-rate mode keeps chooseEncoding's reset value, -1,
    // so none is set.
    e.compressionLevel = (10.0 - level) / 10.0;
    if (isMpeg (input))
    {
        e.bitrateMode = SF_BITRATE_MODE_VARIABLE;
        e.description = "MP3 variable, quality " + number (level) + " (LAME V" + number (10.0 - level) + ")";
    }
    else
    {
        e.description = "Vorbis quality " + number (level) + " (about "
                        + std::to_string ((int) std::lround (vorbisKbpsAt (level, input.channels))) + " kbit/s)";
    }
}
} // namespace

bool parseQuality (const std::string& text, QualityOption& quality, std::string& error)
{
    // "192k" sets kbps to 192, and "7.5" sets level to 7.5. "192.5k", "11", "k" and "" are
    // refused. Only the chosen field is written.
    const bool rate = ! text.empty() && (text.back() == 'k' || text.back() == 'K');
    const auto digits = rate ? text.substr (0, text.size() - 1) : text;
    char* end = nullptr;
    errno = 0;
    const double value = digits.empty() ? NAN : std::strtod (digits.c_str(), &end);
    // The whole text must be consumed, and errno catches out-of-range values. isfinite rejects the
    // "inf" and "nan" that strtod accepts.
    const bool number = ! digits.empty() && errno == 0 && end == digits.c_str() + digits.size() && std::isfinite (value);

    // The floor test rejects fractional rates.
    if (rate && number && ! (std::floor (value) < value) && value >= lowestKbps && value <= highestKbps)
        quality.kbps = (int) value;
    else if (! rate && number && value >= 0.0 && value <= 10.0)
        quality.level = value;
    else
    {
        error = "--quality takes a bit rate from " + std::to_string (lowestKbps) + "k to " + std::to_string (highestKbps)
                + "k, or a quality level from 0 to 10 (10 the best), not '" + text + "'";
        return false;
    }
    return true;
}

bool chooseEncoding (const SF_INFO& input, const LossyStream& stream, const QualityOption& quality,
                     Encoding& encoding, std::string& error)
{
    // Reset first, so a lossless output ends with lossy() false and no settings to apply.
    encoding = {};
    if (! isMpeg (input) && ! isVorbis (input))
    {
        if (quality.given())
            error = "--quality means nothing for its format (only MP3 and Ogg Vorbis outputs have one)";
        // The result is error.empty(), so the caller's error string must come in empty.
        return error.empty();
    }

    if (isMpeg (input))
    {
        const auto rates = mpegRatesFor (input.samplerate);
        if (quality.kbps > 0)
        {
            // The range depends on the sample rate. A rate inside the range that is not itself
            // allowed becomes the nearest allowed rate.
            if (quality.kbps < rates.lowest || quality.kbps > rates.highest)
            {
                error = "--quality " + std::to_string (quality.kbps) + "k: an MP3 at " + std::to_string (input.samplerate)
                        + " Hz takes " + std::to_string (rates.lowest) + "k to " + std::to_string (rates.highest) + "k";
                return false;
            }
            mpegAtRate (input, nearestAllowed (rates, quality.kbps), SF_BITRATE_MODE_CONSTANT, encoding);
        }
        else if (quality.level >= 0.0)
            atLevel (input, quality.level, encoding);
        else if (stream.bitrateMode == SF_BITRATE_MODE_CONSTANT && stream.frameKbps > 0)
            mpegAtRate (input, nearestAllowed (rates, stream.frameKbps), SF_BITRATE_MODE_CONSTANT, encoding);
        else if (stream.averageKbps > 0.0)
            mpegAtRate (input, (int) std::lround (std::clamp (stream.averageKbps, (double) rates.lowest, (double) rates.highest)),
                        SF_BITRATE_MODE_AVERAGE, encoding);
        else
            atLevel (input, defaultLevel, encoding);
        return true;
    }

    if (quality.kbps > 0)
    {
        // Level 0 here means 64 kbit/s in stereo and 32 in mono. No upper check is needed, since
        // any rate above 500 in stereo maps to level 10.
        const auto lowest = (int) vorbisKbpsAt (0.0, input.channels);
        if (quality.kbps < lowest)
        {
            error = "--quality " + std::to_string (quality.kbps) + "k: Ogg Vorbis in " + (input.channels == 1 ? "mono" : "stereo")
                    + " goes no lower than " + std::to_string (lowest) + "k (quality 0)";
            return false;
        }
        atLevel (input, vorbisLevelFor (quality.kbps, input.channels), encoding);
    }
    else if (quality.level >= 0.0)
        atLevel (input, quality.level, encoding);
    else if (stream.averageKbps > 0.0)
        atLevel (input, vorbisLevelFor (stream.averageKbps, input.channels), encoding);
    else
        atLevel (input, defaultLevel, encoding);
    return true;
}
