#pragma once

#include <taglib/id3v2tag.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TagLib::MPEG
{
class File;
}

// What TagLib reads of the ID3v2 tags at the start of an MP3, and what it leaves unread, told
// through TagLib's own account of them: a header's size, the frames it read, where it finds MPEG
// frames. TagLib stops reading a tag at a frame it cannot read, or takes a zero byte for the start
// of the padding, and says nothing; it also counts further tags right after the first into the
// first's size, as if they were padding, and reads none of their frames.

// libsndfile and libmpg123 alike skip an ID3v2 tag's declared size: a tag that claims more bytes
// than the file holds hides all of the audio from them, one that claims some of the audio hides
// that part. The audio then starts at the first MPEG frame TagLib finds after the tag's frames
// (for a size within the file, only if libmpg123 reads an unbroken run of frames from there to
// the end).
struct Id3v2Extent
{
    bool sizePastEnd = false;
    bool sizeOverAudio = false;
    std::int64_t declaredSize = 0; // the tag's size as its header states it, header included
    std::int64_t fileSize = 0;
    std::int64_t audioStart = -1; // where the audio starts when the tag's size hides it, else -1
};

Id3v2Extent id3v2Extent (const std::string& path);

struct Id3v2Reading
{
    Id3v2Extent extent;
    // Tags after the first, read by TagLib at their own positions (they refer to the file they
    // were read from, which must outlive them).
    std::vector<std::unique_ptr<TagLib::ID3v2::Tag>> furtherTags;

    std::int64_t unreadBytes = 0; // bytes after the frames TagLib read that are no padding
    std::string unreadAfter;      // where they begin: "the ID3v2 tag's COMM frame", "the 2nd ID3v2 tag's header"

    // One entry each for the report's list of what was left out.
    std::vector<std::string> describe() const;
};

Id3v2Reading readLeadingId3v2 (TagLib::MPEG::File& file);

// "the ID3v2 tag", "the 2nd ID3v2 tag": the n-th tag of a file, counted from 1.
std::string id3v2TagName (std::size_t n);
