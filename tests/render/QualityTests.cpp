// --quality and the encoding a lossy output gets by default.

#include "MpegStream.h"
#include "Quality.h"

#include <gtest/gtest.h>

namespace
{
// Only format, rate and channels are set; the rest of the SF_INFO stays zero from `{}`. Channels
// default to 2, so a row is stereo unless it passes 1.
SF_INFO infoOf (int format, int rate, int channels = 2)
{
    SF_INFO info {};
    info.format = format;
    info.samplerate = rate;
    info.channels = channels;
    return info;
}

// Each value ORs a container major format with its codec subtype, which is the form libsndfile
// takes in SF_INFO.format.
constexpr int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
constexpr int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
} // namespace

// A text ending in k or K is a bit rate and leaves level at -1. A plain number is a level and
// leaves kbps at 0, so "0" is level 0, not a rate. given() must hold for either kind.
TEST (Quality, ParsesABitRateOrALevelAndRefusesTheRest)
{
    struct Row { const char* text; int kbps; double level; };
    const Row good[] = { { "192k", 192, -1.0 }, { "8K", 8, -1.0 }, { "320k", 320, -1.0 }, { "0", 0, 0.0 }, { "7.5", 0, 7.5 }, { "10", 0, 10.0 } };
    for (const auto& row : good)
    {
        QualityOption q;
        std::string error;
        ASSERT_TRUE (parseQuality (row.text, q, error)) << row.text << ": " << error;
        EXPECT_EQ (q.kbps, row.kbps) << row.text;
        EXPECT_DOUBLE_EQ (q.level, row.level) << row.text;
        EXPECT_TRUE (q.given());
    }
    // The refused texts are: rates outside 8 to 320, a zero or fractional rate, a negative level
    // or one above 10, words, empty, nan, and a space before the k. Each must leave given() false
    // and give an error naming both accepted ranges.
    for (const char* bad : { "321k", "7k", "0k", "192.5k", "-1", "10.5", "high", "k", "", "nan", "192 k" })
    {
        QualityOption q;
        std::string error;
        EXPECT_FALSE (parseQuality (bad, q, error)) << bad;
        EXPECT_NE (error.find ("8k to 320k, or a quality level from 0 to 10"), std::string::npos) << error;
        EXPECT_FALSE (q.given());
    }
}

// Constant-rate MP3 at 44.1 kHz, 192 kbit/s: (320 - 192 - 0.25) / 288 = 127.75 / 288, about
// 0.4436. A variable stream's third value, 163.6, is rounded to 164 and written as an average
// rate. An asked 130 comes out as 128. With no stream and nothing asked, MP3 gets variable quality
// 8, level 0.2; Vorbis gets quality 8, level 0.2.
TEST (Quality, LossyOutputsKeepAboutTheInputsRateOrTakeTheOneAsked)
{
    struct Row
    {
        SF_INFO info;
        LossyStream stream;
        QualityOption asked;
        int mode;          // SF_BITRATE_MODE_*, or -1
        double level;      // libsndfile's compression level
        const char* description;
    };
    // A Vorbis quality q gives level 1 - q/10. So 160 kbit/s stereo gives q 5 and level 0.5, and
    // 64 kbit/s mono gives q 4 and level 0.6.
    const Row rows[] = {
        // A constant-rate MP3 keeps its rate: 320 - level x 288 kbit/s, truncated.
        { infoOf (mp3, 44100), { SF_BITRATE_MODE_CONSTANT, 192, 191.2 }, {}, SF_BITRATE_MODE_CONSTANT, (320 - 192 - 0.25) / 288.0, "MP3 192 kbit/s constant" },
        { infoOf (mp3, 48000), { SF_BITRATE_MODE_CONSTANT, 128, 128.0 }, {}, SF_BITRATE_MODE_CONSTANT, (320 - 128 - 0.25) / 288.0, "MP3 128 kbit/s constant" },
        // MPEG-2 at 22.05 kHz: 160 - level x 152.
        { infoOf (mp3, 22050, 1), { SF_BITRATE_MODE_CONSTANT, 32, 32.0 }, {}, SF_BITRATE_MODE_CONSTANT, (160 - 32 - 0.25) / 152.0, "MP3 32 kbit/s constant" },
        // A variable one: its average, as an average rate.
        { infoOf (mp3, 44100), { SF_BITRATE_MODE_VARIABLE, 32, 163.6 }, {}, SF_BITRATE_MODE_AVERAGE, (320 - 164 - 0.25) / 288.0, "MP3 164 kbit/s average" },
        { infoOf (mp3, 44100), { SF_BITRATE_MODE_CONSTANT, 192, 191.2 }, { 128, -1.0 }, SF_BITRATE_MODE_CONSTANT, (320 - 128 - 0.25) / 288.0, "MP3 128 kbit/s constant" },
        { infoOf (mp3, 44100), { SF_BITRATE_MODE_CONSTANT, 192, 191.2 }, { 130, -1.0 }, SF_BITRATE_MODE_CONSTANT, (320 - 128 - 0.25) / 288.0, "MP3 128 kbit/s constant" },
        { infoOf (mp3, 44100), { SF_BITRATE_MODE_CONSTANT, 192, 191.2 }, { 0, 8.0 }, SF_BITRATE_MODE_VARIABLE, 0.2, "MP3 variable, quality 8.0 (LAME V2.0)" },
        { infoOf (mp3, 44100), {}, {}, SF_BITRATE_MODE_VARIABLE, 0.2, "MP3 variable, quality 8.0 (LAME V2.0)" },
        // Vorbis: level q / 10 is libsndfile's 1 - compression; rates from libvorbis's table.
        { infoOf (vorbis, 44100), { -1, 0, 160.0 }, {}, -1, 0.5, "Vorbis quality 5.0 (about 160 kbit/s)" },
        { infoOf (vorbis, 48000, 1), { -1, 0, 64.0 }, {}, -1, 0.6, "Vorbis quality 4.0 (about 64 kbit/s)" },
        { infoOf (vorbis, 48000), { -1, 0, 160.0 }, { 192, -1.0 }, -1, 0.4, "Vorbis quality 6.0 (about 192 kbit/s)" },
        { infoOf (vorbis, 48000), { -1, 0, 160.0 }, { 0, 3.0 }, -1, 0.7, "Vorbis quality 3.0 (about 112 kbit/s)" },
        { infoOf (vorbis, 48000), {}, {}, -1, 0.2, "Vorbis quality 8.0 (about 256 kbit/s)" },
        // Lossless outputs have nothing to set.
        { infoOf (SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000), {}, {}, -1, -1.0, "" },
        { infoOf (SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000), {}, {}, -1, -1.0, "" },
    };
    // The expected level doubles as the lossy flag: -1 marks the lossless rows, which also expect
    // mode -1 and an empty description.
    for (const auto& row : rows)
    {
        Encoding e;
        std::string error;
        ASSERT_TRUE (chooseEncoding (row.info, row.stream, row.asked, e, error)) << row.description << ": " << error;
        EXPECT_EQ (e.bitrateMode, row.mode) << row.description;
        EXPECT_NEAR (e.compressionLevel, row.level, 1.0e-9) << row.description;
        EXPECT_EQ (e.description, row.description);
        EXPECT_EQ (e.lossy(), row.level >= 0.0);
    }
}

// A rate or level on WAV or FLAC is refused outright. MP3 rates are bounded by sample rate (8k to
// 64k at 11025 Hz, 8k to 160k at 22050 Hz, 32k to 320k at 44100 Hz). Vorbis has a floor of 64k in
// stereo and 32k in mono.
TEST (Quality, IsRefusedWhereItMeansNothingOrTheRateIsNotAllowed)
{
    struct Row { SF_INFO info; QualityOption asked; const char* mustMention; };
    const Row rows[] = {
        { infoOf (SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000), { 192, -1.0 }, "means nothing for its format" },
        { infoOf (SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100), { 0, 5.0 }, "means nothing for its format" },
        { infoOf (mp3, 22050), { 192, -1.0 }, "an MP3 at 22050 Hz takes 8k to 160k" },
        { infoOf (mp3, 11025), { 96, -1.0 }, "an MP3 at 11025 Hz takes 8k to 64k" },
        { infoOf (mp3, 44100), { 16, -1.0 }, "an MP3 at 44100 Hz takes 32k to 320k" },
        { infoOf (vorbis, 44100), { 48, -1.0 }, "Ogg Vorbis in stereo goes no lower than 64k" },
        { infoOf (vorbis, 44100, 1), { 24, -1.0 }, "Ogg Vorbis in mono goes no lower than 32k" },
    };
    for (const auto& row : rows)
    {
        Encoding e;
        std::string error;
        // The input stream is empty here; each refusal follows from the output's format, rate and
        // channels together with the asked value.
        EXPECT_FALSE (chooseEncoding (row.info, {}, row.asked, e, error)) << row.mustMention;
        EXPECT_NE (error.find (row.mustMention), std::string::npos) << error;
    }
}
