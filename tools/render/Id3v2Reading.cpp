#include "Id3v2Reading.h"

#include "MpegStream.h"

#include <taglib/id3v2extendedheader.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/mpegfile.h>

#include <algorithm>

namespace
{
// How many bytes TagLib's reading of a tag's frames stepped over: the header, the extended
// header and every frame it kept.
std::int64_t framesEnd (const TagLib::ID3v2::Tag& tag)
{
    auto end = (std::int64_t) TagLib::ID3v2::Header::size();
    if (tag.header()->extendedHeader() && tag.extendedHeader() != nullptr)
        end += tag.extendedHeader()->size();
    for (const auto* frame : tag.frameList())
        end += (std::int64_t) frame->headerSize() + frame->size();
    return end;
}

// TagLib counts the frames of a 2.2 tag in 2.4's larger headers, and those of a tag
// unsynchronised as a whole (2.3) in their decoded bytes: neither maps onto the file's bytes,
// and what follows the frames cannot be told.
bool countsFileBytes (const TagLib::ID3v2::Header& header)
{
    return header.majorVersion() >= 3 && ! (header.unsynchronisation() && header.majorVersion() == 3);
}

// The first tag, if it starts the file: TagLib tells no other tag's position.
const TagLib::ID3v2::Tag* leadingTag (TagLib::MPEG::File& file)
{
    if (! file.isValid() || ! file.hasID3v2Tag())
        return nullptr;
    file.seek (0);
    return file.readBlock (3) == TagLib::ID3v2::Header::fileIdentifier() ? file.ID3v2Tag() : nullptr;
}

// The position of the first byte from `from` up to `end` that is not zero, or -1.
std::int64_t firstNonZero (TagLib::MPEG::File& file, std::int64_t from, std::int64_t end)
{
    constexpr std::int64_t chunk = 65536;
    for (auto at = from; at < end; at += chunk)
    {
        file.seek ((long) at);
        const auto bytes = file.readBlock ((unsigned long) std::min (chunk, end - at));
        const auto found = std::find_if (bytes.begin(), bytes.end(), [] (char c) { return c != '\0'; });
        if (found != bytes.end())
            return at + (found - bytes.begin());
        if (bytes.isEmpty())
            break;
    }
    return -1;
}

// Each further tag has TagLib look for the tags after it once more: a bound keeps a file of many
// empty tags from taking time by the square of their number.
constexpr std::size_t maxFurtherTags = 8;

Id3v2Extent extentOf (TagLib::MPEG::File& file, const TagLib::ID3v2::Tag& tag)
{
    Id3v2Extent e;
    e.fileSize = file.length();
    e.declaredSize = tag.header()->completeTagSize();
    e.sizePastEnd = e.declaredSize > e.fileSize;
    const auto readUpTo = framesEnd (tag);
    if (e.sizePastEnd)
        e.audioStart = file.nextFrameOffset ((long) readUpTo);
    else if (countsFileBytes (*tag.header()) && readUpTo < e.declaredSize)
    {
        // A frame within the tag's size, after the frames TagLib read: audio only if libmpg123
        // reads frame after frame from there to the end.
        const auto found = file.nextFrameOffset ((long) readUpTo);
        if (found >= 0 && found < e.declaredSize && mpegFramesRunToTheEnd (file.name(), found))
        {
            e.audioStart = found;
            e.sizeOverAudio = true;
        }
    }
    return e;
}
} // namespace

std::string id3v2TagName (std::size_t n)
{
    if (n <= 1)
        return "the ID3v2 tag";
    const auto suffix = n % 10 == 2 && n % 100 != 12 ? "nd" : n % 10 == 3 && n % 100 != 13 ? "rd" : "th";
    return "the " + std::to_string (n) + suffix + " ID3v2 tag";
}

Id3v2Extent id3v2Extent (const std::string& path)
{
    TagLib::MPEG::File file (path.c_str(), false);
    const auto* tag = leadingTag (file);
    return tag != nullptr ? extentOf (file, *tag) : Id3v2Extent {};
}

Id3v2Reading readLeadingId3v2 (TagLib::MPEG::File& file)
{
    Id3v2Reading r;
    const auto* tag = leadingTag (file);
    if (tag == nullptr)
        return r;
    r.extent = extentOf (file, *tag);
    const auto& header = *tag->header();
    const auto end = r.extent.audioStart >= 0 ? r.extent.audioStart
                     : r.extent.sizePastEnd   ? r.extent.fileSize
                                              : r.extent.declaredSize - (header.footerPresent() ? (std::int64_t) TagLib::ID3v2::Header::size() : 0);

    // From the end of each tag's frames: padding, the next tag, or what TagLib could not read.
    std::int64_t start = 0;
    while (countsFileBytes (*tag->header()))
    {
        const auto readUpTo = start + framesEnd (*tag);
        const auto used = firstNonZero (file, readUpTo, end);
        if (used < 0)
            break;
        file.seek ((long) used);
        if (r.furtherTags.size() < maxFurtherTags && file.readBlock (3) == TagLib::ID3v2::Header::fileIdentifier())
        {
            start = used;
            r.furtherTags.push_back (std::make_unique<TagLib::ID3v2::Tag> (&file, (long) start));
            tag = r.furtherTags.back().get();
            continue;
        }
        file.seek ((long) used);
        const auto rest = file.readBlock ((unsigned long) (end - used));
        const auto last = std::find_if (rest.rbegin(), rest.rend(), [] (char c) { return c != '\0'; });
        r.unreadBytes = (std::int64_t) (rest.rend() - last);
        const auto name = id3v2TagName (r.furtherTags.size() + 1) + "'s";
        if (tag->frameList().isEmpty())
            r.unreadAfter = name + " header";
        else
        {
            const auto id = tag->frameList().back()->frameID();
            r.unreadAfter = name + " " + std::string (id.data(), id.size()) + " frame";
        }
        break;
    }
    return r;
}

std::vector<std::string> Id3v2Reading::describe() const
{
    std::vector<std::string> entries;
    if (extent.sizePastEnd)
        entries.push_back ("the ID3v2 tag's size (" + std::to_string (extent.declaredSize) + " bytes, past the end of the "
                           + std::to_string (extent.fileSize) + "-byte file; its frames before the audio were read)");
    if (extent.sizeOverAudio)
        entries.push_back ("the ID3v2 tag's size (" + std::to_string (extent.declaredSize) + " bytes, over the MPEG audio from byte "
                           + std::to_string (extent.audioStart) + " on; its frames before the audio were read)");
    if (unreadBytes > 0)
        entries.push_back ("what follows " + unreadAfter + " (" + std::to_string (unreadBytes)
                           + " bytes TagLib could not read as frames: a damaged frame and any after it)");
    return entries;
}
