/*
 * Writes and reads the record that lets a later run tell whether an output already matches its
 * input and settings. An identity holds the renderer and plug-in versions, a digest of the
 * settings text, and a fingerprint of the input's bytes, size and modification time. recordText
 * formats it as one line. stampRecord stores it in the software string, or for MP3 as the
 * comment's last line. checkDone opens an existing output, finds and parses its record, compares
 * each field with the expected identity, then checks the frame count and that the last frames
 * still decode.
 */
#include "Resume.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Must also match the first field name that parseRecord looks for.
constexpr const char* recordPrefix = "qrv-render ";
// How many final frames checkDone decodes.
constexpr std::int64_t tailFrames = 4096;

std::string hex (std::uint64_t value)
{
    char text[17];
    // Always 16 lowercase digits, zero-padded, which is the one form parseHex accepts.
    std::snprintf (text, sizeof (text), "%016" PRIx64, value);
    return text;
}

bool parseHex (const std::string& text, std::uint64_t& value)
{
    // Uppercase digits are refused. Sixteen hex digits always fit in 64 bits, so strtoull cannot
    // overflow.
    if (text.size() != 16 || text.find_first_not_of ("0123456789abcdef") != std::string::npos)
        return false;
    value = std::strtoull (text.c_str(), nullptr, 16);
    return true;
}

// "name value" -> value, if the part starts with the name.
std::optional<std::string> field (const std::string& part, const std::string& name)
{
    // rfind at position 0 is a prefix test: "plug-in x" with the name "plug-in" gives "x".
    if (part.rfind (name + " ", 0) != 0)
        return std::nullopt;
    return part.substr (name.size() + 1);
}

std::string recordIn (SNDFILE* file)
{
    // The software string is taken only if it parses as a record. Otherwise the comment's last
    // line is returned unparsed, and checkDone parses it.
    if (const char* software = sf_get_string (file, SF_STR_SOFTWARE); software != nullptr && parseRecord (software))
        return software;
    if (const char* comment = sf_get_string (file, SF_STR_COMMENT))
    {
        const std::string text (comment);
        const auto lastLine = text.rfind ('\n');
        return lastLine == std::string::npos ? text : text.substr (lastLine + 1);
    }
    return {};
}

struct CloseFile
{
    void operator() (SNDFILE* f) const noexcept { sf_close (f); }
};
} // namespace

std::string recordText (const RenderIdentity& id)
{
    // A renderer or plug-in version containing ", " would split into extra parts, and parseRecord
    // would then reject the record.
    return recordPrefix + id.renderer + ", plug-in " + id.plugin + ", settings " + hex (id.settings) + ", input " + hex (id.input);
}

std::optional<RenderIdentity> parseRecord (const std::string& text)
{
    if (text.rfind (recordPrefix, 0) != 0)
        return std::nullopt;

    std::vector<std::string> parts;
    // Splits on ", ". For "a, b" it takes "a", moves start to 3, finds no more separators and
    // takes "b", then start becomes 6 and the loop stops.
    for (std::size_t start = 0; start <= text.size();)
    {
        const auto end = std::min (text.find (", ", start), text.size());
        parts.push_back (text.substr (start, end - start));
        start = end + 2;
    }
    if (parts.size() != 4)
        return std::nullopt;

    RenderIdentity id;
    const auto renderer = field (parts[0], "qrv-render");
    const auto plugin = field (parts[1], "plug-in");
    const auto settings = field (parts[2], "settings");
    auto input = field (parts[3], "input");
    if (! renderer || ! plugin || ! settings || ! input)
        return std::nullopt;
    // libsndfile appends its own name to a software field: " (libsndfile-1.2.0)".
    input = input->substr (0, std::min<std::size_t> (16, input->size()));
    if (! parseHex (*settings, id.settings) || ! parseHex (*input, id.input))
        return std::nullopt;
    id.renderer = *renderer;
    id.plugin = *plugin;
    return id;
}

std::uint64_t settingsDigest (const std::string& settingsText)
{
    // Seed 0, so the same text always gives the same digest across runs.
    return XXH64 (settingsText.data(), settingsText.size(), 0);
}

// The whole content is hashed in 1 MiB reads, retrying on EINTR. Then the size and the
// modification time, in seconds and nanoseconds, are mixed in, so a file that was touched counts
// as changed even if its bytes are the same.
bool fingerprintInput (const std::string& path, std::uint64_t& digest, std::string& error)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat (fd, &st) != 0)
    {
        error = std::string ("cannot read it: ") + std::strerror (errno);
        if (fd >= 0)
            ::close (fd);
        return false;
    }

    // The state is freed on every return path.
    std::unique_ptr<XXH64_state_t, decltype (&XXH64_freeState)> state (XXH64_createState(), &XXH64_freeState);
    XXH64_reset (state.get(), 0);
    std::vector<char> buffer (1 << 20);
    for (;;)
    {
        const auto got = ::read (fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = std::string ("cannot read it: ") + std::strerror (errno);
            ::close (fd);
            return false;
        }
        if (got == 0)
            break;
        XXH64_update (state.get(), buffer.data(), (std::size_t) got);
    }
    ::close (fd);

    const std::uint64_t stamp[] = { (std::uint64_t) st.st_size, (std::uint64_t) st.st_mtim.tv_sec, (std::uint64_t) st.st_mtim.tv_nsec };
    XXH64_update (state.get(), stamp, sizeof (stamp));
    digest = XXH64_digest (state.get());
    return true;
}

std::string withoutRecordLine (const std::string& comment)
{
    const auto lastLine = comment.rfind ('\n');
    const auto line = lastLine == std::string::npos ? comment : comment.substr (lastLine + 1);
    // Only a last line that parses as a record is dropped. A comment that is nothing but the
    // record becomes empty.
    if (! parseRecord (line))
        return comment;
    return lastLine == std::string::npos ? std::string() : comment.substr (0, lastLine);
}

void stampRecord (Metadata& metadata, const std::string& record, bool inComment)
{
    auto& strings = metadata.strings;
    const int id = inComment ? SF_STR_COMMENT : SF_STR_SOFTWARE;
    auto existing = std::find_if (strings.begin(), strings.end(), [id] (const auto& s) { return s.first == id; });
    if (existing == strings.end())
    {
        strings.emplace_back (id, record);
        return;
    }
    if (! inComment)
    {
        existing->second = record;
        return;
    }
    const auto kept = withoutRecordLine (existing->second);
    // "take one\n<old record>" becomes "take one\n<new record>", so renders that follow one
    // another do not pile up records.
    existing->second = kept.empty() ? record : kept + "\n" + record;
}

DoneCheck checkDone (const std::string& outputPath, const RenderIdentity& expected, std::int64_t inputFrames,
                     std::int64_t shortfall)
{
    SF_INFO info {};
    // CloseFile closes the file on every return.
    std::unique_ptr<SNDFILE, CloseFile> file (sf_open (outputPath.c_str(), SFM_READ, &info));
    if (file == nullptr)
        return { false, "cannot be read (" + std::string (sf_strerror (nullptr)) + ")" };
    if (audioChunkCutShort (file.get()))
        return { false, "is cut off" };

    // The first check that fails gives the reason.
    const auto found = parseRecord (recordIn (file.get()));
    if (! found)
        return { false, "holds no record of how it was made" };
    if (found->renderer != expected.renderer || found->plugin != expected.plugin)
        return { false, "was made by qrv-render " + found->renderer + " with plug-in " + found->plugin };
    if (found->settings != expected.settings)
        return { false, "was made with other settings" };
    if (found->input != expected.input)
        return { false, "was made from another input, or the input has changed since" };

    // The output must hold between inputFrames - shortfall and inputFrames frames; with a
    // shortfall of 0 the counts must be equal.
    const bool lengthMatches = info.frames <= inputFrames && info.frames >= inputFrames - shortfall;
    if (! lengthMatches)
        return { false, "is cut off or damaged: " + std::to_string (info.frames) + " frames, not " + std::to_string (inputFrames) };

    // The end must decode: a truncated compressed file can still announce its whole length.
    const auto start = std::max<std::int64_t> (0, info.frames - tailFrames);
    std::vector<float> tail ((std::size_t) (tailFrames * info.channels));
    std::int64_t got = 0;
    if (sf_seek (file.get(), start, SEEK_SET) == start)
        for (sf_count_t n; (n = sf_readf_float (file.get(), tail.data(), tailFrames)) > 0;)
            got += n;
    // got must equal exactly the frames from start to the announced end, and libsndfile must
    // report no error.
    if (got != info.frames - start || sf_error (file.get()) != SF_ERR_NO_ERROR)
        return { false, "is cut off or damaged: its last frames cannot be read" };
    return { true, {} };
}
