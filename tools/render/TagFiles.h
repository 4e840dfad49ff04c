#pragma once

#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/xiphcomment.h>

#include <memory>
#include <string>

// The kinds of file TagLib reads and writes tags in, by their libsndfile format.
enum class TagFileKind { none, mpeg, flac, vorbis, opus, wav, aiff };

TagFileKind kindOf (int sfFormat);

// One file's tags as TagLib reads them; the tags it lacks are null (for an output, made).
struct Tagged
{
    std::unique_ptr<TagLib::File> file;
    TagLib::ID3v2::Tag* id3v2 = nullptr;
    TagLib::Ogg::XiphComment* xiph = nullptr;
    TagLib::RIFF::Info::Tag* info = nullptr;
    TagLib::FLAC::File* flac = nullptr; // a FLAC keeps its pictures in blocks of their own
    TagLib::APE::Tag* ape = nullptr;    // an input MP3's APE tag, read beside its ID3v2 tag
    TagFileKind kind = TagFileKind::none;
};

// A file opened by TagLib; for an output, the tags it can hold are made.
Tagged openTagged (const std::string& path, TagFileKind kind, bool output);

// Saves an output's tags: the ID3v2 tag in the given version.
bool saveTagged (Tagged& out, TagLib::ID3v2::Version version);
