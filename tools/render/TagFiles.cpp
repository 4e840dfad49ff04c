/*
 * Maps a libsndfile format to the TagLib file class that handles it, opens a file through that
 * class, and saves an output's tags. openTagged fills a Tagged with the file and raw pointers to
 * its tags, which the file object owns. For an input, only tags the file really has are set; for
 * an output, TagLib is asked to make each tag the format can hold, so a later copy has somewhere
 * to write. saveTagged then writes through that same file object, choosing per kind which tags are
 * saved and in which ID3v2 version.
 */
#include "TagFiles.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <sndfile.h>

TagFileKind kindOf (int sfFormat)
{
    // Only the major type decides the class, except for Ogg, whose codec lies in the subtype bits;
    // an Ogg file that is neither Opus nor Vorbis gets no kind.
    switch (sfFormat & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_MPEG: return TagFileKind::mpeg;
        case SF_FORMAT_FLAC: return TagFileKind::flac;
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: return TagFileKind::wav;
        case SF_FORMAT_AIFF: return TagFileKind::aiff;
        case SF_FORMAT_OGG:
            return (sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? TagFileKind::opus
                   : (sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS ? TagFileKind::vorbis : TagFileKind::none;
        default: return TagFileKind::none;
    }
}

// For kind none nothing is opened, so t.file stays null and every tag pointer stays null.
Tagged openTagged (const std::string& path, TagFileKind kind, bool output)
{
    Tagged t;
    t.kind = kind;
    const auto* name = path.c_str();
    switch (kind)
    {
        case TagFileKind::mpeg:
        {
            // The false argument skips reading audio properties; only the tags are needed here.
            auto* f = new TagLib::MPEG::File (name, false);
            t.file.reset (f);
            // TagLib gives an MP3 without a tag an empty one of its own: only a tag the file has counts.
            t.id3v2 = f->isValid() && (output || f->hasID3v2Tag()) ? f->ID3v2Tag (output) : nullptr;
            // The APE tag is only read, never made, so it is set for an input alone.
            t.ape = f->isValid() && ! output && f->hasAPETag() ? f->APETag (false) : nullptr;
            break;
        }
        case TagFileKind::flac:
        {
            auto* f = new TagLib::FLAC::File (name, false);
            t.file.reset (f);
            t.flac = f->isValid() ? f : nullptr;
            t.xiph = f->isValid() ? f->xiphComment (output) : nullptr;
            // An ID3v2 tag before a FLAC stream is read, never written.
            t.id3v2 = f->isValid() && ! output && f->hasID3v2Tag() ? f->ID3v2Tag (false) : nullptr;
            break;
        }
        case TagFileKind::vorbis:
        {
            auto* f = new TagLib::Ogg::Vorbis::File (name, false);
            t.file.reset (f);
            t.xiph = f->isValid() ? f->tag() : nullptr;
            break;
        }
        case TagFileKind::opus:
        {
            auto* f = new TagLib::Ogg::Opus::File (name, false);
            t.file.reset (f);
            t.xiph = f->isValid() ? f->tag() : nullptr;
            break;
        }
        case TagFileKind::wav:
        {
            auto* f = new TagLib::RIFF::WAV::File (name, false);
            t.file.reset (f);
            // These accessors are called without a create argument, so for an input the has-checks
            // alone decide whether a tag counts.
            t.id3v2 = f->isValid() && (output || f->hasID3v2Tag()) ? f->ID3v2Tag() : nullptr;
            t.info = f->isValid() && (output || f->hasInfoTag()) ? f->InfoTag() : nullptr;
            break;
        }
        case TagFileKind::aiff:
        {
            auto* f = new TagLib::RIFF::AIFF::File (name, false);
            t.file.reset (f);
            t.id3v2 = f->isValid() && (output || f->hasID3v2Tag()) ? f->tag() : nullptr;
            break;
        }
        case TagFileKind::none: break;
    }
    // An input's Xiph comment with no fields and no pictures counts as absent, so hasAnyTag and
    // the copier skip it; an output keeps its empty comment to be filled.
    if (t.xiph != nullptr && t.xiph->isEmpty() && t.xiph->pictureList().isEmpty() && ! output)
        t.xiph = nullptr;
    return t;
}

bool saveTagged (Tagged& out, TagLib::ID3v2::Version version)
{
    using TagLib::File;
    switch (out.kind)
    {
        case TagFileKind::mpeg:
            // Only the ID3v2 tag: the ID3v1 tag and the encoder's header frame stay as written.
            return static_cast<TagLib::MPEG::File&> (*out.file).save (TagLib::MPEG::File::ID3v2, File::StripNone, version,
                                                                       File::DoNotDuplicate);
        case TagFileKind::wav:
            // Both the ID3v2 and the INFO chunk are written, the ID3v2 one in the given version.
            return static_cast<TagLib::RIFF::WAV::File&> (*out.file).save (TagLib::RIFF::WAV::File::AllTags, File::StripOthers, version);
        case TagFileKind::aiff: return static_cast<TagLib::RIFF::AIFF::File&> (*out.file).save (version);
        case TagFileKind::flac:
        case TagFileKind::vorbis:
        case TagFileKind::opus: return out.file->save();
        // A kind TagLib does not handle has nothing to save, which counts as success.
        case TagFileKind::none: break;
    }
    return true;
}
