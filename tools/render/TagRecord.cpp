#include "TagRecord.h"

#include "Resume.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/xiphcomment.h>

#include <vector>

namespace
{
std::string writtenString (const Metadata& written, int id)
{
    for (const auto& [key, text] : written.strings)
        if (key == id)
            return text;
    return {};
}

std::string withoutRecord (const TagLib::String& text) { return withoutRecordLine (text.to8Bit (true)); }

// libmpg123 takes every U+FEFF or U+FFFE at the start of a UTF-16 text for a byte order mark and
// reads the rest in the order the last one says: a comment that starts with such a character
// hides the record behind it. At a text's start they say nothing.
std::string withoutLeadingByteOrderMarks (std::string text)
{
    std::size_t start = 0;
    while (text.compare (start, 3, "\xEF\xBB\xBF") == 0 || text.compare (start, 3, "\xEF\xBF\xBE") == 0)
        start += 3;
    return text.substr (start);
}
} // namespace

void keepRecord (Tagged& out, const Metadata& written)
{
    const auto software = writtenString (written, SF_STR_SOFTWARE);
    const auto comment = writtenString (written, SF_STR_COMMENT);
    const auto utf8 = TagLib::String::UTF8;

    if (out.id3v2 != nullptr)
    {
        // In an MP3 every comment without a description ends with the record, whichever one a
        // reader takes (libmpg123 keeps the last it reads), and one of them goes first, before
        // any copied frame a reader might stop at.
        const auto lineBreak = comment.rfind ('\n');
        const auto record = out.kind != TagFileKind::mpeg ? std::string()
                            : lineBreak == std::string::npos ? comment : comment.substr (lineBreak + 1);
        std::vector<TagLib::ID3v2::CommentsFrame*> plain;
        for (auto* frame : out.id3v2->frameList ("COMM"))
            if (auto* c = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (frame); c != nullptr && c->description().isEmpty())
                plain.push_back (c);
        for (auto* c : plain)
        {
            const auto kept = withoutLeadingByteOrderMarks (withoutRecord (c->text()));
            c->setTextEncoding (utf8);
            c->setText (TagLib::String (record.empty() || kept.empty() ? kept + record : kept + "\n" + record, utf8));
        }
        if (! record.empty())
        {
            auto* first = plain.empty() ? new TagLib::ID3v2::CommentsFrame (utf8) : plain.back();
            if (plain.empty())
            {
                first->setLanguage ("eng");
                first->setText (TagLib::String (comment, utf8));
            }
            else
                out.id3v2->removeFrame (first, false);
            // Into a vector: a copy of the tag's own list would share its ownership of the frames.
            const auto& all = out.id3v2->frameList();
            const std::vector<TagLib::ID3v2::Frame*> rest (all.begin(), all.end());
            for (auto* frame : rest)
                out.id3v2->removeFrame (frame, false);
            out.id3v2->addFrame (first);
            for (auto* frame : rest)
                out.id3v2->addFrame (frame);
        }
    }
    if (out.xiph != nullptr)
    {
        const auto& fields = out.xiph->fieldListMap();
        const auto found = fields.find ("COMMENT");
        const auto comments = found != fields.end() ? found->second : TagLib::StringList();
        out.xiph->removeFields ("COMMENT");
        for (const auto& c : comments)
            if (const auto kept = withoutRecord (c); ! kept.empty())
                out.xiph->addField ("COMMENT", TagLib::String (kept, utf8), false);
        if (! software.empty())
            out.xiph->addField ("SOFTWARE", TagLib::String (software, utf8), true);
    }
    if (out.info != nullptr)
    {
        out.info->setFieldText ("ICMT", TagLib::String (withoutRecord (out.info->fieldText ("ICMT")), utf8));
        if (! software.empty())
            out.info->setFieldText ("ISFT", TagLib::String (software, utf8));
    }
}
