/*
 * Writes fixed metadata fixtures into audio files and reads them back as sorted text lines that
 * tests can compare. tagFile picks the tag family by the file's concrete type: ID3v2 for MP3, AIFF
 * and WAV, RIFF INFO for WAV when infoOnly is set, and a Xiph comment plus FLAC pictures for FLAC
 * and Ogg Vorbis; TagSpec flags add pictures, chapters, lyrics and level tags. addApeTag and
 * addFlacApplicationBlock add extra data to files already written. tagItems, flacBlockItems and
 * commonItems turn a file back into item strings, with binary payloads reduced to a size and hash
 * by digest. Payloads come from seeded randomBytes, so a payload read back can be matched against
 * the one written.
 */
#include "TagFixtures.h"

#include "Resume.h"

#include <FLAC/metadata.h>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace rendertest
{
namespace
{
using TagLib::String;

// The generator is seeded, so the same size and seed always give identical bytes. The callers use
// seed 1 for front covers, 2 for back covers, 3 for APE cover art and 4 for FLAC application data,
// so those payloads differ from one another.
TagLib::ByteVector randomBytes (std::size_t size, unsigned seed)
{
    std::mt19937 random (seed);
    TagLib::ByteVector bytes ((unsigned int) size, 0);
    for (int i = 0; i < (int) bytes.size(); ++i)
        bytes[i] = (char) (random() & 0xff);
    return bytes;
}

std::string digest (const TagLib::ByteVector& bytes)
{
    // FNV-1a: enough to tell two pictures apart in a test's message.
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < (int) bytes.size(); ++i)
        h = (h ^ (unsigned char) bytes[i]) * 1099511628211ull;
    char text[32];
    // The text holds the byte count and then the hash, so "5000 …" shows a picture's size even
    // when two hashes are hard to compare by eye.
    std::snprintf (text, sizeof (text), "%u %016llx", bytes.size(), (unsigned long long) h);
    return text;
}

// The true argument to to8Bit asks for UTF-8 output, so accented titles survive the round trip
// into std::string.
std::string utf8 (const String& s) { return s.to8Bit (true); }

void fillId3v2 (TagLib::ID3v2::Tag& tag, const TagSpec& spec)
{
    // ID3v2.3 has no UTF-8 text encoding, so v3 fixtures use UTF-16 and v4 fixtures use UTF-8. The
    // same encoding is reused for every text, comment, lyrics and chapter-title frame below.
    const auto encoding = spec.id3v2Version == 3 ? String::UTF16 : String::UTF8;
    auto text = [&] (const char* id, const char* value)
    {
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame (id, encoding);
        // The C literals are UTF-8 source text, so they are decoded as UTF-8 here and not as
        // Latin-1.
        frame->setText (String (value, String::UTF8));
        tag.addFrame (frame);
    };
    text ("TIT2", "Épisode 12: Tubes");
    text ("TPE1", "The Podcast Crew");
    text ("TALB", "Season Two");
    text ("TRCK", "12");
    text ("TCON", "Podcast");
    auto* comment = new TagLib::ID3v2::CommentsFrame (encoding);
    comment->setLanguage ("eng");
    comment->setText (String (spec.comment, String::UTF8));
    tag.addFrame (comment);

    if (spec.pictureBytes > 0)
    {
        // The frames are allocated with new and handed to addFrame, and nothing here deletes them.
        auto* cover = new TagLib::ID3v2::AttachedPictureFrame();
        cover->setType (TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        cover->setMimeType ("image/jpeg");
        cover->setDescription ("cover");
        cover->setPicture (randomBytes (spec.pictureBytes, 1));
        tag.addFrame (cover);
    }
    if (spec.backCover)
    {
        auto* back = new TagLib::ID3v2::AttachedPictureFrame();
        back->setType (TagLib::ID3v2::AttachedPictureFrame::BackCover);
        back->setMimeType ("image/png");
        back->setPicture (randomBytes (3000, 2));
        tag.addFrame (back);
    }
    if (spec.chapters)
    {
        // The table of contents lists the child ids chp0 and chp1, and a chapter frame with each
        // id is added. Together they let a test check that the links between the frames survive a
        // save.
        auto* toc = new TagLib::ID3v2::TableOfContentsFrame ("toc");
        toc->setIsTopLevel (true);
        toc->setIsOrdered (true);
        for (int i = 0; i < 2; ++i)
        {
            const auto id = TagLib::ByteVector ("chp") + TagLib::ByteVector (1, (char) ('0' + i));
            toc->addChildElement (id);
            TagLib::ID3v2::FrameList embedded;
            auto* title = new TagLib::ID3v2::TextIdentificationFrame ("TIT2", encoding);
            title->setText (i == 0 ? "Intro" : "Interview");
            embedded.append (title);
            // The chapters run from 0 to 1000 and from 1000 to 2000 in the frame's time units. In
            // the ID3v2 chapter frame, byte offsets of all ones mean no byte offset is given.
            tag.addFrame (new TagLib::ID3v2::ChapterFrame (id, (unsigned) i * 1000, (unsigned) i * 1000 + 1000, 0xffffffff,
                                                            0xffffffff, embedded));
        }
        tag.addFrame (toc);
    }
    if (spec.lyrics)
    {
        auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame (encoding);
        lyrics->setLanguage ("eng");
        lyrics->setText ("Hello and welcome\nto the show");
        tag.addFrame (lyrics);
    }
    if (spec.levelTags)
    {
        // ReplayGain is added both as a TXXX text value and as an RVA2 adjustment, so both kinds
        // of level data appear in the fixture.
        auto* gain = new TagLib::ID3v2::UserTextIdentificationFrame ("REPLAYGAIN_TRACK_GAIN", { "-6.20 dB" }, encoding);
        tag.addFrame (gain);
        auto* rva2 = new TagLib::ID3v2::RelativeVolumeFrame();
        rva2->setIdentification ("track");
        rva2->setVolumeAdjustment (-6.2f);
        tag.addFrame (rva2);
    }
}

void fillXiph (TagLib::Ogg::XiphComment& xiph, const TagSpec& spec)
{
    xiph.addField ("TITLE", String ("Épisode 12: Tubes", String::UTF8));
    xiph.addField ("ARTIST", "The Podcast Crew");
    xiph.addField ("ALBUM", "Season Two");
    xiph.addField ("TRACKNUMBER", "12");
    xiph.addField ("COMMENT", String (spec.comment, String::UTF8));
    // The FLAC and Ogg paths get fields that have no ID3v2 counterpart, such as this one, so
    // tagItems output for Xiph files differs from ID3v2 files beyond field naming.
    xiph.addField ("PODCASTURL", "https://podcast.invalid/feed");
    if (spec.lyrics)
        xiph.addField ("LYRICS", "Hello and welcome\nto the show");
    if (spec.levelTags)
    {
        xiph.addField ("REPLAYGAIN_TRACK_GAIN", "-6.20 dB");
        xiph.addField ("R128_TRACK_GAIN", "-1587");
    }
}

// Returns a heap picture; the FLAC file or Xiph comment it is added to takes it. Every picture is
// labelled image/jpeg whatever its type, unlike the ID3v2 back cover, which is labelled image/png.
TagLib::FLAC::Picture* flacPicture (std::size_t bytes, TagLib::FLAC::Picture::Type type, unsigned seed)
{
    auto* picture = new TagLib::FLAC::Picture();
    picture->setType (type);
    picture->setMimeType ("image/jpeg");
    picture->setDescription ("cover");
    picture->setData (randomBytes (bytes, seed));
    return picture;
}

void addId3v2Items (const TagLib::ID3v2::Tag& tag, std::vector<std::string>& items)
{
    // Comments with an empty description get their own format. Pictures are reported as type, MIME
    // type and digest. Every other frame is reported by id, its toString text and a digest of its
    // rendered bytes, so binary-only differences such as chapter timing or RVA2 values still
    // change the item.
    for (auto* frame : tag.frameList())
    {
        const auto id = std::string (frame->frameID().data(), frame->frameID().size());
        if (const auto* c = dynamic_cast<const TagLib::ID3v2::CommentsFrame*> (frame); c != nullptr && c->description().isEmpty())
        {
            const auto kept = withoutRecordLine (utf8 (c->text()));
            // A comment left empty after withoutRecordLine produces no item at all, so such a
            // comment counts the same as a missing one.
            if (! kept.empty())
                items.push_back ("ID3v2 COMM " + utf8 (c->language()) + " " + kept);
            continue;
        }
        if (const auto* p = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*> (frame))
        {
            items.push_back ("PICTURE " + std::to_string ((int) p->type()) + " " + utf8 (p->mimeType()) + " " + digest (p->picture()));
            continue;
        }
        items.push_back ("ID3v2 " + id + " " + utf8 (frame->toString()) + " " + digest (frame->render()));
    }
}
} // namespace

bool tagFile (const std::string& path, const TagSpec& spec, bool infoOnly)
{
    // The false argument skips reading audio properties, because only tags are needed.
    TagLib::FileRef ref (path.c_str(), false);
    auto* file = ref.file();
    if (file == nullptr)
        return false;
    const auto version = spec.id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*> (file))
    {
        fillId3v2 (*mp3->ID3v2Tag (true), spec);
        // Only the ID3v2 tag is written. StripNone leaves other tags in place, and DoNotDuplicate
        // avoids writing the same data as an ID3v1 tag too.
        return mp3->save (TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate);
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (file))
    {
        if (infoOnly)
        {
            // The infoOnly branch writes only RIFF INFO chunks and no ID3v2 tag, so a test can
            // check that path on its own.
            auto* info = wav->InfoTag();
            info->setFieldText ("INAM", String ("Épisode 12: Tubes", String::UTF8));
            info->setFieldText ("IART", "The Podcast Crew");
            info->setFieldText ("ICMT", String (spec.comment, String::UTF8));
            info->setFieldText ("ICRD", "2026");
            info->setFieldText ("IENG", "Sam Engineer");
            return wav->save (TagLib::RIFF::WAV::File::Info, TagLib::File::StripNone);
        }
        fillId3v2 (*wav->ID3v2Tag(), spec);
        return wav->save (TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, version);
    }
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*> (file))
    {
        fillId3v2 (*aiff->tag(), spec);
        return aiff->save (version);
    }
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (file))
    {
        // The true argument creates the Xiph comment when the file has none, so the dereference is
        // valid.
        fillXiph (*flac->xiphComment (true), spec);
        if (spec.pictureBytes > 0)
            flac->addPicture (flacPicture (spec.pictureBytes, TagLib::FLAC::Picture::FrontCover, 1));
        if (spec.backCover)
            flac->addPicture (flacPicture (3000, TagLib::FLAC::Picture::BackCover, 2));
        return flac->save();
    }
    if (auto* ogg = dynamic_cast<TagLib::Ogg::Vorbis::File*> (file))
    {
        fillXiph (*ogg->tag(), spec);
        if (spec.pictureBytes > 0)
            ogg->tag()->addPicture (flacPicture (spec.pictureBytes, TagLib::FLAC::Picture::FrontCover, 1));
        return ogg->save();
    }
    // Any file type not matched above is reported as failure, even though FileRef opened it.
    return false;
}

bool addApeTag (const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields, std::size_t coverBytes)
{
    // The file is opened as MPEG directly, so a non-MP3 path fails isValid and returns false with
    // nothing written.
    TagLib::MPEG::File mp3 (path.c_str(), false);
    if (! mp3.isValid())
        return false;
    auto* ape = mp3.APETag (true);
    for (const auto& [key, value] : fields)
        ape->addValue (key, String (value, String::UTF8));
    if (coverBytes > 0)
        ape->setData ("Cover Art (Front)", randomBytes (coverBytes, 3));
    // Only the APE tag is saved; StripNone keeps the ID3v2 tag that tagFile wrote earlier.
    return mp3.save (TagLib::MPEG::File::APE, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

bool addFlacApplicationBlock (const std::string& path, const std::string& id, std::size_t bytes)
{
    auto* chain = FLAC__metadata_chain_new();
    auto* it = FLAC__metadata_iterator_new();
    auto* block = FLAC__metadata_object_new (FLAC__METADATA_TYPE_APPLICATION);
    // The steps run only when every allocation succeeds, the id is exactly four bytes (the size
    // memcpy copies) and the chain reads. Otherwise ok is false and only the cleanup below runs.
    bool ok = chain != nullptr && it != nullptr && block != nullptr && id.size() == 4 && FLAC__metadata_chain_read (chain, path.c_str());
    if (ok)
    {
        std::memcpy (block->data.application.id, id.data(), 4);
        auto data = randomBytes (bytes, 4);
        // The true argument makes libFLAC copy the bytes, so freeing the local ByteVector at scope
        // end is fine.
        ok = FLAC__metadata_object_application_set_data (block, reinterpret_cast<FLAC__byte*> (data.data()), (unsigned) bytes, true);
        // After init the iterator sits on the first block, STREAMINFO, which must stay first.
        // Inserting after it puts the new block second.
        FLAC__metadata_iterator_init (it, chain);
        ok = ok && FLAC__metadata_iterator_insert_block_after (it, block);
        // Clearing the pointer once the chain owns the block stops the cleanup below from deleting
        // it a second time.
        if (ok)
            block = nullptr; // the chain's now
        // The chain is written using padding where it can, and file stats are not preserved.
        ok = ok && FLAC__metadata_chain_write (chain, true, false);
    }
    if (block != nullptr)
        FLAC__metadata_object_delete (block);
    FLAC__metadata_iterator_delete (it);
    FLAC__metadata_chain_delete (chain);
    return ok;
}

std::vector<std::string> flacBlockItems (const std::string& path)
{
    std::vector<std::string> items;
    auto* chain = FLAC__metadata_chain_new();
    auto* it = FLAC__metadata_iterator_new();
    if (chain != nullptr && it != nullptr && FLAC__metadata_chain_read (chain, path.c_str()))
    {
        FLAC__metadata_iterator_init (it, chain);
        // A chain that read successfully holds at least STREAMINFO, so the do-while always has a
        // first block.
        do
        {
            const auto* block = FLAC__metadata_iterator_get_block (it);
            if (block->type == FLAC__METADATA_TYPE_CUESHEET)
            {
                const auto& cue = block->data.cue_sheet;
                auto text = "CUESHEET lead-in " + std::to_string (cue.lead_in) + ", cd " + std::to_string (cue.is_cd);
                for (unsigned t = 0; t < cue.num_tracks; ++t)
                {
                    const auto& track = cue.tracks[t];
                    text += ", track " + std::to_string (track.number) + " at " + std::to_string (track.offset);
                    for (unsigned i = 0; i < track.num_indices; ++i)
                        text += " (index " + std::to_string (track.indices[i].number) + " at " + std::to_string (track.indices[i].offset) + ")";
                }
                items.push_back (text);
            }
            else if (block->type == FLAC__METADATA_TYPE_APPLICATION)
            {
                const auto& app = block->data.application;
                // An application block's length includes its 4-byte id, so the payload is length
                // minus 4. For example, 1000 data bytes give a length of 1004.
                const auto bytes = block->length - 4;
                items.push_back ("APPLICATION " + std::string (reinterpret_cast<const char*> (app.id), 4) + " "
                                 + digest (TagLib::ByteVector (reinterpret_cast<const char*> (app.data), bytes)));
            }
        } while (FLAC__metadata_iterator_next (it));
    }
    FLAC__metadata_iterator_delete (it);
    FLAC__metadata_chain_delete (chain);
    // Sorting makes comparisons independent of block order.
    std::sort (items.begin(), items.end());
    return items;
}

std::vector<std::string> tagItems (const std::string& path)
{
    std::vector<std::string> items;
    TagLib::FileRef ref (path.c_str(), false);
    auto* file = ref.file();
    if (file == nullptr)
        return items;
    auto addXiph = [&] (const TagLib::Ogg::XiphComment* xiph)
    {
        if (xiph == nullptr)
            return;
        for (const auto& [key, values] : xiph->fieldListMap())
            for (const auto& value : values)
            {
                // Only COMMENT values go through withoutRecordLine; values that are empty
                // afterwards are dropped.
                const auto text = key == "COMMENT" ? withoutRecordLine (utf8 (value)) : utf8 (value);
                if (! text.empty())
                    items.push_back ("XIPH " + utf8 (key) + "=" + text);
            }
    };
    auto addPictures = [&] (const TagLib::List<TagLib::FLAC::Picture*>& pictures)
    {
        for (const auto* p : pictures)
            items.push_back ("PICTURE " + std::to_string ((int) p->type()) + " " + utf8 (p->mimeType()) + " " + digest (p->data()));
    };

    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*> (file); mp3 != nullptr && mp3->hasID3v2Tag())
        addId3v2Items (*mp3->ID3v2Tag(), items);
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (file))
    {
        if (wav->hasID3v2Tag())
            addId3v2Items (*wav->ID3v2Tag(), items);
        if (wav->hasInfoTag())
            for (const auto& [id, text] : wav->InfoTag()->fieldListMap())
            {
                const auto value = id == "ICMT" ? withoutRecordLine (utf8 (text)) : utf8 (text);
                if (! value.empty())
                    items.push_back ("INFO " + std::string (id.data(), id.size()) + "=" + value);
            }
    }
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*> (file); aiff != nullptr && aiff->hasID3v2Tag())
        addId3v2Items (*aiff->tag(), items);
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (file))
    {
        // The false argument means no Xiph comment is created, so a file without one yields null,
        // which addXiph skips.
        addXiph (flac->xiphComment (false));
        addPictures (flac->pictureList());
    }
    if (auto* ogg = dynamic_cast<TagLib::Ogg::Vorbis::File*> (file))
    {
        addXiph (ogg->tag());
        addPictures (ogg->tag()->pictureList());
    }
    // Sorting removes any dependence on frame, field or picture order between formats and saves.
    std::sort (items.begin(), items.end());
    return items;
}

std::vector<std::string> commonItems (const std::string& path)
{
    std::vector<std::string> items;
    TagLib::FileRef ref (path.c_str(), false);
    if (ref.file() == nullptr)
        return items;
    for (const char* key : { "TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "COMMENT" })
    {
        // Reading goes through the generic property map, so ID3v2, INFO and Xiph files report the
        // same five keys under shared names.
        const auto values = ref.file()->properties()[key];
        for (const auto& value : values)
        {
            const auto text = std::string (key) == "COMMENT" ? withoutRecordLine (utf8 (value)) : utf8 (value);
            if (! text.empty())
                items.push_back (std::string (key) + "=" + text);
        }
    }
    for (const auto& item : tagItems (path))
        if (item.rfind ("PICTURE 3 ", 0) == 0)
            items.push_back ("COVER " + item.substr (item.find (' ', 10) + 1));
    std::sort (items.begin(), items.end());
    return items;
}
} // namespace rendertest
