/*
 * Carries an input's tags into a rendered output and reports what went across and what stayed
 * behind. carryTags maps the libsndfile formats to tag kinds and calls carryTagLibTags. That opens
 * both files with TagLib, runs a Carrier over them, lets keepRecord restore the resume record, and
 * saves; for a FLAC input, the FLAC's other blocks follow once TagLib has closed the output.
 * Carrier copies each tag into an output tag of the same kind, frame by frame or field by field.
 * It fills any output tag left without one through TagLib's common property names and the front
 * cover, then adds an MP3's APE fields. Each field dropped, for stating the input's level or byte
 * positions or for fitting no output tag, enters the report's leftOut once.
 */
#include "Tags.h"

#include "FlacBlocks.h"
#include "Id3v2Reading.h"
#include "TagFiles.h"
#include "TagRecord.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace
{
// Keys are compared upper-cased and as UTF-8, so they match whatever case a tag stores them in.
std::string upper (const TagLib::String& s) { return s.upper().to8Bit (true); }

// rfind from position 0 can only match at the start, so this is a prefix test.
bool startsWith (const std::string& text, const char* prefix) { return text.rfind (prefix, 0) == 0; }

// ReplayGain, R128 and MP3Gain values state the input's level, which processing changes.
bool isLevelKey (const std::string& key)
{
    return startsWith (key, "REPLAYGAIN_") || startsWith (key, "R128_") || startsWith (key, "MP3GAIN_");
}

class Carrier
{
public:
    // Only references are kept: the tags, the further tags and the report must outlive the
    // Carrier.
    Carrier (Tagged& in, const std::vector<std::unique_ptr<TagLib::ID3v2::Tag>>& furtherTags, Tagged& out, TagReport& r)
        : from (in), further (furtherTags), to (out), report (r)
    {
    }

    void run()
    {
        // Each same-kind copy reports whether it filled its output tag; copyId3v2 is the only one
        // that can say no, when the input's tag has no readable frame and there is no further tag.
        bool sameId3v2 = false, sameXiph = false, sameInfo = false;
        if (from.id3v2 != nullptr && to.id3v2 != nullptr)
            sameId3v2 = copyId3v2();
        if (from.xiph != nullptr && to.xiph != nullptr)
            sameXiph = copyXiph();
        if (from.info != nullptr && to.info != nullptr)
            sameInfo = copyInfo();

        // Whatever the output can hold that no tag of its own kind gave it.
        const bool id3v2Open = to.id3v2 != nullptr && ! sameId3v2;
        const bool xiphOpen = to.xiph != nullptr && ! sameXiph;
        const bool infoOpen = to.info != nullptr && ! sameInfo;
        // Common fields go only to output tags still open. someCopied silences their left-out
        // entries, since a same-kind copy already carried the input's fields. For an MP3 rendered
        // to FLAC only the comment is open and someCopied is false, so every field the comment
        // refuses is reported.
        if (id3v2Open || xiphOpen || infoOpen)
            copyCommonFields (id3v2Open, xiphOpen, infoOpen, sameId3v2 || sameXiph);
        if (id3v2Open || xiphOpen)
            copyFrontCover (id3v2Open, xiphOpen, sameId3v2 || sameXiph);
        // This runs whatever the copies above did, so an MP3 rendered to MP3 also gains the APE
        // fields its ID3v2 tag lacks.
        copyApeFields();
    }

    TagLib::ID3v2::Version id3v2Version() const
    {
        // An input tag in 2.3 keeps 2.3; a 2.4 or 2.2 tag, or no input ID3v2 tag at all, makes the
        // output 2.4.
        return from.id3v2 != nullptr && from.id3v2->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    }

private:
    void leaveOut (const std::string& what)
    {
        // Each entry appears once, however many frames or fields give rise to it.
        if (std::find (report.leftOut.begin(), report.leftOut.end(), what) == report.leftOut.end())
            report.leftOut.push_back (what);
    }

    // Why a frame stays behind, or nothing.
    static std::string dropReason (const TagLib::ID3v2::Frame& frame)
    {
        const auto id = std::string (frame.frameID().data(), frame.frameID().size());
        // Level frames would misstate the processed audio and seek tables point at the input's
        // bytes, so neither is copied.
        if (id == "RVA2" || id == "RVAD")
            return id + " (the input's level)";
        if (id == "MLLT" || id == "SEEK" || id == "ASPI")
            return id + " (the input's byte positions)";
        if (const auto* text = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*> (&frame))
            if (isLevelKey (upper (text->description())))
                return upper (text->description()) + " (the input's level)";
        if (const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*> (&frame))
            if (comment->description() == "iTunNORM")
                return "iTunNORM (the input's level)";
        return {};
    }

    // A text encoding ID3v2 does not define: readers (libmpg123 among them) stop at such a frame.
    // Read as the byte the frame renders first, after its 10-byte header: the library keeps any
    // byte it read in an enum that has no such value.
    static bool unknownEncoding (const TagLib::ID3v2::Frame& frame)
    {
        if (dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*> (&frame) != nullptr
            || dynamic_cast<const TagLib::ID3v2::CommentsFrame*> (&frame) != nullptr
            || dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*> (&frame) != nullptr
            || dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*> (&frame) != nullptr)
        {
            const auto bytes = frame.render();
            // Byte 10 is the encoding byte, and ID3v2 defines the values 0 to 3, so 4 or higher is
            // unknown. Chapter and table-of-contents frames are judged by the frames they embed.
            return bytes.size() > 10 && (unsigned char) bytes[10] > 3;
        }
        auto anyEmbedded = [] (const TagLib::ID3v2::FrameList& frames)
        {
            return std::any_of (frames.begin(), frames.end(), [] (const auto* f) { return unknownEncoding (*f); });
        };
        if (const auto* f = dynamic_cast<const TagLib::ID3v2::ChapterFrame*> (&frame))
            return anyEmbedded (f->embeddedFrameList());
        if (const auto* f = dynamic_cast<const TagLib::ID3v2::TableOfContentsFrame*> (&frame))
            return anyEmbedded (f->embeddedFrameList());
        return false;
    }

    bool copyId3v2()
    {
        if (from.id3v2->frameList().isEmpty() && further.empty())
        {
            leaveOut ("the ID3v2 tag (no frame could be read)");
            return false;
        }
        std::set<TagLib::ByteVector> replaced, held;
        for (auto* frame : from.id3v2->frameList())
        {
            // All the first tag's frames go across, repeats of one ID included; held records each
            // ID seen.
            copyFrame (*frame, from.id3v2->header()->majorVersion(), replaced);
            held.insert (frame->frameID());
        }
        // A further tag adds the kinds of frame no tag before it has: the first tag is the one
        // players read, and the others are most often older versions of it.
        for (std::size_t i = 0; i < further.size(); ++i)
        {
            std::string doubled;
            std::set<TagLib::ByteVector> added;
            for (auto* frame : further[i]->frameList())
            {
                const auto id = frame->frameID();
                if (held.count (id) > 0)
                {
                    const auto name = std::string (id.data(), id.size());
                    if (doubled.find (name) == std::string::npos)
                        doubled += (doubled.empty() ? "" : ", ") + name;
                }
                else
                {
                    copyFrame (*frame, further[i]->header()->majorVersion(), replaced);
                    added.insert (id);
                }
            }
            // added joins held only after the whole tag, so several frames of one new ID in the
            // same tag all go across. With a first tag holding TIT2 and a second holding TIT2,
            // COMM and COMM, both COMM frames are copied and TIT2 is reported as doubled.
            held.insert (added.begin(), added.end());
            if (! doubled.empty())
                leaveOut (id3v2TagName (i + 2) + "'s " + doubled + " (a tag before it has such frames)");
        }
        return true;
    }

    // A copy is the frame rendered and read back: the one way the library copies any frame,
    // those it does not know included. Frames render in their tag's layout for 2.3, else in
    // 2.4's (2.2's are read as 2.4's).
    void copyFrame (const TagLib::ID3v2::Frame& frame, unsigned int version, std::set<TagLib::ByteVector>& replaced)
    {
        static const auto headerFor = [] (unsigned int v)
        {
            auto h = std::make_unique<TagLib::ID3v2::Header>();
            h->setMajorVersion (v);
            return h;
        };
        // Built once for the process; they only tell createFrame which frame layout to parse.
        static const auto v3 = headerFor (3), v4 = headerFor (4);

        if (const auto why = dropReason (frame); ! why.empty())
        {
            leaveOut (why);
            return;
        }
        // The copy is a new frame: addFrame hands it to the output tag, and each path that drops
        // it deletes it here.
        auto* copy = TagLib::ID3v2::FrameFactory::instance()->createFrame (frame.render(), version == 3 ? v3.get() : v4.get());
        if (copy == nullptr)
        {
            leaveOut (std::string (frame.frameID().data(), frame.frameID().size()) + " (unreadable)");
            return;
        }
        if (unknownEncoding (*copy))
        {
            leaveOut (std::string (copy->frameID().data(), copy->frameID().size()) + " (text in an unknown encoding)");
            delete copy;
            return;
        }
        // The frames libsndfile wrote give way to the input's own of the same kind.
        if (replaced.insert (copy->frameID()).second)
            to.id3v2->removeFrames (copy->frameID());
        to.id3v2->addFrame (copy);
        report.carried += 1;
    }

    bool copyXiph()
    {
        for (const auto& [key, values] : from.xiph->fieldListMap())
        {
            if (isLevelKey (upper (key)))
            {
                leaveOut (upper (key) + " (the input's level)");
                continue;
            }
            bool first = true;
            for (const auto& value : values)
            {
                // A key's first value replaces whatever the output holds under it, libsndfile's
                // text included; later values are appended.
                to.xiph->addField (key, value, first);
                first = false;
                report.carried += 1;
            }
        }
        // Every picture goes across here, not just the front cover.
        copyPictures (sourcePictures(), true);
        return true;
    }

    bool copyInfo()
    {
        for (const auto& [id, text] : from.info->fieldListMap())
        {
            // setFieldText overwrites a field of the same id, so the input's text wins over what
            // the output already held.
            to.info->setFieldText (id, text);
            report.carried += 1;
        }
        return true;
    }

    void copyCommonFields (bool id3v2, bool xiph, bool info, bool someCopied)
    {
        auto fields = from.file->properties();
        // Pictures are counted apart: the front cover goes across.
        for (const auto& key : fields.unsupportedData())
            if (! someCopied && ! startsWith (upper (key), "APIC") && ! startsWith (upper (key), "PICTURE"))
                leaveOut (upper (key) + " (no such field in the output's format)");
        std::vector<TagLib::String> levelKeys;
        for (const auto& [key, values] : fields)
            if (isLevelKey (upper (key)))
                levelKeys.push_back (key);
        // Level keys are gathered first and erased afterwards, so the map is not changed while it
        // is being walked.
        for (const auto& key : levelKeys)
        {
            leaveOut (upper (key) + " (the input's level)");
            fields.erase (key);
        }
        if (fields.isEmpty())
            return;

        // A field counts as left out only if none of the output's tags takes it.
        std::set<std::string> taken;
        auto fill = [&] (auto* tag)
        {
            // The input's values replace the output's under the same keys, while keys only the
            // output has stay.
            auto merged = tag->properties();
            for (const auto& [key, values] : fields)
                merged.replace (key, values);
            // setProperties returns what the tag could not hold; a key that any open tag accepts
            // counts as taken.
            const auto refused = tag->setProperties (merged);
            for (const auto& [key, values] : fields)
                if (! refused.contains (key))
                    taken.insert (upper (key));
        };
        if (id3v2)
            fill (to.id3v2);
        if (xiph)
            fill (to.xiph);
        if (info)
            fill (to.info);
        for (const auto& [key, values] : fields)
        {
            if (taken.count (upper (key)) > 0)
                report.carried += (int) values.size();
            else if (! someCopied)
                leaveOut (upper (key) + " (no such field in the output's format)");
        }
    }

    // An MP3's APE tag beside its ID3v2 tag (mp3gain and some players write one): TagLib takes a
    // file's fields from the first of the two that has any, so the APE tag's fields that the ID3v2
    // tag lacks are added here, as TagLib names them in the output's kind of tag.
    void copyApeFields()
    {
        // Without an input ID3v2 tag there is nothing to check the APE fields against, and without
        // an ID3v2 or Xiph output tag there is nowhere to put them.
        if (from.ape == nullptr || from.id3v2 == nullptr || (to.id3v2 == nullptr && to.xiph == nullptr))
            return;
        const auto held = from.id3v2->properties();
        const auto apeFields = from.ape->properties();
        for (const auto& key : apeFields.unsupportedData())
            leaveOut ("APE " + key.to8Bit (true) + " (not a text field)");
        TagLib::PropertyMap fields;
        for (const auto& [key, values] : apeFields)
        {
            if (isLevelKey (upper (key)))
                leaveOut (upper (key) + " (the input's level)");
            else if (! held.contains (key))
                fields.insert (key, values);
        }
        if (to.id3v2 != nullptr)
        {
            // Made in a tag of their own, so that the frames already copied stay as they are.
            TagLib::ID3v2::Tag made;
            made.setProperties (fields);
            const auto& list = made.frameList();
            // The frames are listed into a vector first because removing each from made changes
            // its list; removeFrame with false keeps the frame alive, and to.id3v2 then owns it.
            const std::vector<TagLib::ID3v2::Frame*> frames (list.begin(), list.end());
            for (auto* frame : frames)
            {
                made.removeFrame (frame, false);
                to.id3v2->addFrame (frame);
            }
        }
        for (const auto& [key, values] : fields)
        {
            // checkKey rejects keys a Xiph comment cannot hold; such a field is reported instead
            // of counted.
            if (to.xiph != nullptr && ! TagLib::Ogg::XiphComment::checkKey (key))
            {
                leaveOut ("APE " + upper (key) + " (no such field in the output's format)");
                continue;
            }
            for (const auto& value : values)
                if (to.xiph != nullptr)
                    to.xiph->addField (key, value, false);
            report.carried += (int) values.size();
        }
    }

    struct Picture
    {
        int type;
        TagLib::String mime, description;
        TagLib::ByteVector data;
    };

    std::vector<Picture> sourcePictures() const
    {
        std::vector<Picture> pictures;
        if (from.id3v2 != nullptr)
            for (auto* frame : from.id3v2->frameList ("APIC"))
                if (const auto* p = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*> (frame))
                    pictures.push_back ({ (int) p->type(), p->mimeType(), p->description(), p->picture() });
        auto addFlac = [&] (const TagLib::List<TagLib::FLAC::Picture*>& list)
        {
            for (const auto* p : list)
                pictures.push_back ({ (int) p->type(), p->mimeType(), p->description(), p->data() });
        };
        if (from.flac != nullptr)
            addFlac (from.flac->pictureList());
        // A FLAC's pictures come from its own blocks through from.flac; a comment's picture list
        // is read only for the Ogg kinds.
        if (from.xiph != nullptr && from.kind != TagFileKind::flac)
            addFlac (from.xiph->pictureList());
        return pictures;
    }

    // ID3v2 and FLAC share their picture types.
    void copyPictures (const std::vector<Picture>& pictures, bool intoXiph)
    {
        if (pictures.empty())
            return;
        if (! intoXiph)
        {
            // Every earlier APIC frame goes first, so the output carries exactly the pictures
            // given.
            to.id3v2->removeFrames ("APIC");
            for (const auto& p : pictures)
            {
                auto* frame = new TagLib::ID3v2::AttachedPictureFrame();
                frame->setType ((TagLib::ID3v2::AttachedPictureFrame::Type) p.type);
                frame->setMimeType (p.mime);
                frame->setDescription (p.description);
                frame->setPicture (p.data);
                to.id3v2->addFrame (frame);
                report.carried += 1;
            }
            return;
        }
        // A FLAC output keeps pictures as blocks of their own, an Ogg output inside its comment;
        // either way the old ones are cleared first.
        if (to.flac != nullptr)
            to.flac->removePictures();
        else
            to.xiph->removeAllPictures();
        for (const auto& p : pictures)
        {
            auto* picture = new TagLib::FLAC::Picture();
            picture->setType ((TagLib::FLAC::Picture::Type) p.type);
            picture->setMimeType (p.mime);
            picture->setDescription (p.description);
            picture->setData (p.data);
            if (to.flac != nullptr)
                to.flac->addPicture (picture);
            else
                to.xiph->addPicture (picture);
            report.carried += 1;
        }
    }

    void copyFrontCover (bool id3v2, bool xiph, bool someCopied)
    {
        const auto pictures = sourcePictures();
        if (pictures.empty())
            return;
        const auto front = std::find_if (pictures.begin(), pictures.end(),
                                         [] (const Picture& p) { return p.type == TagLib::FLAC::Picture::FrontCover; });
        // The first picture typed as front cover goes, else the first picture: for a back cover, a
        // front cover and an artist picture, the front cover is copied and "2 pictures besides the
        // front cover" is reported.
        const auto& cover = front != pictures.end() ? *front : pictures.front();
        if (id3v2)
            copyPictures ({ cover }, false);
        if (xiph)
            copyPictures ({ cover }, true);
        if (pictures.size() > 1 && ! someCopied)
            leaveOut (pictures.size() == 2 ? "1 picture besides the front cover"
                                           : std::to_string (pictures.size() - 1) + " pictures besides the front cover");
    }

    Tagged& from;
    const std::vector<std::unique_ptr<TagLib::ID3v2::Tag>>& further;
    Tagged& to;
    TagReport& report;
};

// The APE tag is not counted, so an MP3 whose only tag is an APE tag carries nothing.
bool hasAnyTag (const Tagged& t) { return t.id3v2 != nullptr || t.xiph != nullptr || t.info != nullptr || t.flac != nullptr; }

TagReport carryTagLibTags (const std::string& inputPath, TagFileKind inKind, const std::string& outputPath, TagFileKind outKind,
                           const Metadata& written)
{
    TagReport report;
    if (inKind == TagFileKind::none)
        return report; // libsndfile's own text is all such a file carries

    auto in = openTagged (inputPath, inKind, false);
    if (! in.file->isValid())
    {
        report.leftOut.push_back ("its tags (unreadable)");
        return report;
    }
    // What TagLib could not read of the tags, and the further tags it does not read.
    Id3v2Reading leading;
    if (inKind == TagFileKind::mpeg)
    {
        // Only an MP3 gets this reading; its entries are listed even when the output holds no
        // tags.
        leading = readLeadingId3v2 (static_cast<TagLib::MPEG::File&> (*in.file));
        for (const auto& entry : leading.describe())
            report.leftOut.push_back (entry);
    }
    if (outKind == TagFileKind::none)
    {
        // Such an output keeps only the fields libsndfile wrote, so any input tag leaves the rest
        // behind as one entry.
        if (hasAnyTag (in))
            report.leftOut.push_back ("tags besides title, artist, comment, date, album, copyright, licence, track and genre "
                                      "(the output's format holds no more)");
        return report;
    }
    if (! hasAnyTag (in))
        return report;

    // Opened with its tags made, so each tag its format can hold is there to write into.
    auto out = openTagged (outputPath, outKind, true);
    if (! out.file->isValid())
    {
        report.failed = true;
        report.error = "cannot write the tags: the output cannot be read back";
        return report;
    }

    Carrier carrier (in, leading.furtherTags, out, report);
    carrier.run();
    // The record is restored after the copy, which may have brought the input's comments and
    // software field along, and before the save writes them.
    keepRecord (out, written);
    if (! saveTagged (out, carrier.id3v2Version()))
    {
        report.failed = true;
        report.error = "cannot write the tags into the output";
    }
    return report;
}
} // namespace

TagReport carryTags (const std::string& inputPath, int inputFormat, const std::string& outputPath, int outputFormat,
                     const Metadata& written)
{
    const auto inKind = kindOf (inputFormat), outKind = kindOf (outputFormat);
    // Both Tagged objects of carryTagLibTags go out of scope when it returns, which closes their
    // files before the FLAC blocks are written.
    auto report = carryTagLibTags (inputPath, inKind, outputPath, outKind, written);
    // A failed TagLib write skips the blocks, so the report keeps that one error.
    if (inKind != TagFileKind::flac || report.failed)
        return report;
    // Once TagLib has closed the output.
    auto blocks = carryFlacBlocks (inputPath, outputPath, outKind == TagFileKind::flac);
    report.carried += blocks.carried;
    report.leftOut.insert (report.leftOut.end(), blocks.leftOut.begin(), blocks.leftOut.end());
    if (blocks.failed)
    {
        report.failed = true;
        report.error = "cannot write the FLAC's cue sheet and application blocks into the output";
    }
    return report;
}
