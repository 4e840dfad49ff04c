#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TagLib::MPEG
{
class File;
}

// What TagLib could not read of the ID3v2 tag at the start of an MP3, told through TagLib's own
// account of the tag: its header's size, the frames it read and where it finds MPEG frames.
// TagLib stops reading a tag at a frame it cannot read, or takes a zero byte for the start of the
// padding, and in either case says nothing; anything but zeros between the last frame it read and
// the tag's end is such a loss.
struct Id3v2Damage
{
    bool sizePastEnd = false;     // the tag claims more bytes than the file holds
    std::int64_t declaredSize = 0; // the tag's size as its header states it, header included
    std::int64_t fileSize = 0;
    std::int64_t audioStart = -1; // with sizePastEnd: the first MPEG frame TagLib finds after the tag's frames

    std::int64_t unreadBytes = 0; // the tag's bytes after the frames TagLib read, its padding not counted
    std::string lastFrameRead;    // the frame before them ("COMM"), empty if TagLib read none

    bool any() const noexcept { return sizePastEnd || unreadBytes > 0; }
    // One entry each for the report's list of what was left out.
    std::vector<std::string> describe() const;
};

Id3v2Damage inspectId3v2 (TagLib::MPEG::File& file);
Id3v2Damage inspectId3v2 (const std::string& path);
