/*
 * Maps file name extensions to libsndfile format codes and decides whether an output name keeps
 * the input's container. All lookups go through one table, in which aliases share a code and each
 * format's first name comes first.
 */
#include "Formats.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace
{
struct NamedFormat
{
    const char* extension;
    int format;
};

// The first name of each format is the one --help and the messages give.
constexpr std::array<NamedFormat, 29> namedFormats { {
    { "wav", SF_FORMAT_WAV },
    { "wave", SF_FORMAT_WAV },
    { "bwf", SF_FORMAT_WAV },
    { "aiff", SF_FORMAT_AIFF },
    { "aif", SF_FORMAT_AIFF },
    { "aifc", SF_FORMAT_AIFF },
    { "flac", SF_FORMAT_FLAC },
    { "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
    { "oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
    { "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS },
    { "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
    { "rf64", SF_FORMAT_RF64 },
    { "w64", SF_FORMAT_W64 },
    { "caf", SF_FORMAT_CAF },
    { "au", SF_FORMAT_AU },
    { "snd", SF_FORMAT_AU },
    { "voc", SF_FORMAT_VOC },
    { "paf", SF_FORMAT_PAF },
    { "iff", SF_FORMAT_SVX },
    { "svx", SF_FORMAT_SVX },
    { "sf", SF_FORMAT_IRCAM },
    { "avr", SF_FORMAT_AVR },
    { "htk", SF_FORMAT_HTK },
    { "sds", SF_FORMAT_SDS },
    { "xi", SF_FORMAT_XI },
    { "pvf", SF_FORMAT_PVF },
    { "mat", SF_FORMAT_MAT5 },
    { "wve", SF_FORMAT_WVE },
    { "mpc", SF_FORMAT_MPC2K },
} };
} // namespace

std::string extensionOf (const std::string& path)
{
    auto extension = std::filesystem::path (path).extension().string();
    if (extension.empty())
        return {};
    // Drops the leading dot and lowercases, so "Take.FLAC" gives "flac"; a name without an
    // extension gives an empty string.
    extension.erase (0, 1);
    std::transform (extension.begin(), extension.end(), extension.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return extension;
}

int formatForExtension (const std::string& extension)
{
    // The match is exact and case-sensitive, so callers pass extensionOf's lowercase result; any
    // unknown name gives 0.
    for (const auto& named : namedFormats)
        if (extension == named.extension)
            return named.format;
    return 0;
}

std::string writableExtensions()
{
    std::string list;
    // Every name is listed, aliases included.
    for (const auto& named : namedFormats)
        list += (list.empty() ? "" : ", ") + std::string (named.extension);
    return list;
}

bool keepsContainer (int asked, int inputFormat)
{
    // Examples: .opus asked for an Ogg Vorbis input gives false, since the codecs differ, so
    // subtypeFor picks Opus; .flac for a FLAC input gives true, because its asked subtype is 0.
    const int container = asked & SF_FORMAT_TYPEMASK, input = inputFormat & SF_FORMAT_TYPEMASK;
    // A .wav name keeps WAVEX and RF64 inputs in their own container.
    if (container == SF_FORMAT_WAV)
        return input == SF_FORMAT_WAV || input == SF_FORMAT_WAVEX || input == SF_FORMAT_RF64;
    // An Ogg name keeps the input's codec only when it is the one the name implies.
    return asked == (container | (inputFormat & SF_FORMAT_SUBMASK)) || (container == input && (asked & SF_FORMAT_SUBMASK) == 0);
}

std::string withExtension (const std::string& path, const std::string& extension)
{
    // Replaces or adds the extension; one given without a dot gets one added.
    return std::filesystem::path (path).replace_extension (extension).string();
}
