/*
 * Measures what TagLib skipped of an MP3's leading ID3v2 tag by comparing where its frame reading
 * ended with where the tag ends. inspectId3v2 takes framesEnd's sum of header, extended header and
 * kept frames as the read end. It takes the tag's end from the declared size less any footer or,
 * when that size runs past the file, from the first MPEG frame after the read end. It counts the
 * span of non-zero bytes between the two ends, and describe turns the result into report entries.
 */
#include "TagDamage.h"

#include <taglib/id3v2extendedheader.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>

namespace
{
// Where TagLib's reading of the frames ended: the header, the extended header and every frame it
// kept, as it steps over them.
std::int64_t framesEnd (const TagLib::ID3v2::Tag& tag)
{
    auto end = (std::int64_t) TagLib::ID3v2::Header::size();
    if (tag.header()->extendedHeader() && tag.extendedHeader() != nullptr)
        end += tag.extendedHeader()->size();
    for (const auto* frame : tag.frameList())
        end += (std::int64_t) frame->headerSize() + frame->size();
    return end;
}
} // namespace

Id3v2Damage inspectId3v2 (TagLib::MPEG::File& file)
{
    Id3v2Damage d;
    if (! file.isValid() || ! file.hasID3v2Tag())
        return d;
    // Only a tag at the file's start: TagLib tells no other tag's position.
    file.seek (0);
    if (file.readBlock (3) != TagLib::ID3v2::Header::fileIdentifier())
        return d;

    const auto& tag = *file.ID3v2Tag();
    const auto& header = *tag.header();
    d.fileSize = file.length();
    d.declaredSize = header.completeTagSize();
    d.sizePastEnd = d.declaredSize > d.fileSize;

    const auto readUpTo = framesEnd (tag);
    // The footer takes the last Header::size() bytes of the declared size; leaving it out keeps
    // its bytes from counting as unread.
    auto tagEnd = d.declaredSize - (header.footerPresent() ? (std::int64_t) TagLib::ID3v2::Header::size() : 0);
    if (d.sizePastEnd)
    {
        // A size past the file's end cannot mark where the tag stops, so the first MPEG frame
        // after the read frames stands in for it, or the file's end if none is found.
        d.audioStart = file.nextFrameOffset ((long) readUpTo);
        tagEnd = d.audioStart >= 0 ? d.audioStart : d.fileSize;
    }

    // A whole-tag unsynchronisation (2.3) has TagLib count the frames' decoded bytes, which are
    // not the file's: what follows them cannot be told.
    if (header.unsynchronisation() && header.majorVersion() <= 3)
        return d;
    if (tagEnd <= readUpTo)
        return d;
    file.seek ((long) readUpTo);
    const auto rest = file.readBlock ((unsigned long) (tagEnd - readUpTo));
    const auto used = [] (char c) { return c != '\0'; };
    const auto first = std::find_if (rest.begin(), rest.end(), used);
    if (first == rest.end())
        return d; // padding
    const auto last = std::find_if (rest.rbegin(), rest.rend(), used);
    // The span from the first to the last non-zero byte, zeros inside it included: for the bytes 0
    // A 0 B 0 0, first sits at 1 and rend() - last is 4, so 3 bytes count as unread.
    d.unreadBytes = (std::int64_t) (rest.rend() - last) - (std::int64_t) (first - rest.begin());
    if (! tag.frameList().isEmpty())
    {
        const auto id = tag.frameList().back()->frameID();
        d.lastFrameRead = std::string (id.data(), id.size());
    }
    return d;
}

Id3v2Damage inspectId3v2 (const std::string& path)
{
    TagLib::MPEG::File file (path.c_str(), false);
    return inspectId3v2 (file);
}

std::vector<std::string> Id3v2Damage::describe() const
{
    std::vector<std::string> entries;
    if (sizePastEnd)
        entries.push_back ("the ID3v2 tag's size (" + std::to_string (declaredSize) + " bytes, past the end of the "
                           + std::to_string (fileSize) + "-byte file; its frames before the audio were read)");
    if (unreadBytes > 0)
        entries.push_back ("the ID3v2 tag's frames after " + (lastFrameRead.empty() ? std::string ("its header") : "its " + lastFrameRead + " frame")
                           + " (a damaged frame: " + std::to_string (unreadBytes) + " bytes TagLib could not read)");
    return entries;
}
