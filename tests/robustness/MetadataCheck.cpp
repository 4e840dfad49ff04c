/*
 * Makes one finished output per format with libsndfile, then lets fuzz bytes play a tagged input
 * whose tags carryTags copies into a copy of one of those outputs. The templates are built on the
 * first call into a temporary folder that is removed at exit. Each check then requires three
 * things in order: the tag write did not fail, the output decodes to as many frames as before, and
 * checkDone still finds the resume record for the fixed identity. The per-call files carry the
 * process id and are removed whether the check passes or not.
 */
#include "MetadataCheck.h"

#include "Resume.h"
#include "Tags.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The order matches the header: index 0 is MP3, then FLAC, WAV, AIFF and Ogg Vorbis.
constexpr std::array<int, 5> kinds { SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                     SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                                     SF_FORMAT_OGG | SF_FORMAT_VORBIS };
// A tenth of a second of mono audio at the 44100 Hz rate used for every template.
constexpr std::int64_t templateFrames = 4410;
const RenderIdentity identity { "1.0.0", "1.0.0", 0x1234, 0x5678 };

// Only the container bits are compared, so the Layer III subtype bits do not affect the result.
bool isMpeg (int format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }

// The text libsndfile wrote into an output, the record where Resume.h keeps it.
Metadata writtenText (int format)
{
    Metadata m;
    m.strings.emplace_back (SF_STR_TITLE, "Take");
    stampRecord (m, recordText (identity), isMpeg (format));
    return m;
}

// One finished output of each kind, made once, as libsndfile writes them, in a folder removed at exit.
struct Templates
{
    Templates()
    {
        // mkdtemp replaces the X's in place, so the pattern is kept in a writable string.
        std::string pattern = (fs::temp_directory_path() / "qrv-fuzz-metadata-XXXXXX").string();
        path = ::mkdtemp (pattern.data());
        for (std::size_t k = 0; k < kinds.size(); ++k)
        {
            SF_INFO info {};
            info.samplerate = 44100;
            info.channels = 1;
            info.format = kinds[k];
            // Templates are named by their index in kinds, which is how carryTagsAndCheck picks
            // one.
            SNDFILE* f = sf_open ((path / ("template" + std::to_string (k))).c_str(), SFM_WRITE, &info);
            for (const auto& [id, text] : writtenText (kinds[k]).strings)
                sf_set_string (f, id, text.c_str());
            std::vector<float> tone ((std::size_t) templateFrames);
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = (float) ((double) (i % 100) / 100.0 - 0.5);
            sf_writef_float (f, tone.data(), templateFrames);
            sf_close (f);
        }
    }
    ~Templates()
    {
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }
    fs::path path;
};

const fs::path& folder()
{
    // A function-local static, so the templates are made on first use and the folder is removed
    // when the program exits.
    static const Templates templates;
    return templates.path;
}

// Frames are counted by decoding every block, so the result reflects what actually reads back; an
// output that cannot be opened gives -1, which never equals a real count.
std::int64_t framesOf (const std::string& path)
{
    SF_INFO info {};
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return -1;
    std::vector<float> block (4096);
    std::int64_t frames = 0;
    for (sf_count_t n; (n = sf_readf_float (f, block.data(), 4096)) > 0;)
        frames += n;
    sf_close (f);
    return frames;
}
} // namespace

std::string carryTagsAndCheck (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return {};
    // For example, a first byte of 0x73 gives 3 for the input (AIFF), and 7 % 5 = 2 for the output
    // (WAV).
    const auto inFormat = kinds[(std::size_t) (data[0] & 0x0f) % kinds.size()];
    const auto outIndex = (std::size_t) (data[0] >> 4) % kinds.size();
    const auto outFormat = kinds[outIndex];

    const auto input = folder() / ("input-" + std::to_string (::getpid()));
    const auto output = folder() / ("output-" + std::to_string (::getpid()));
    // The input file may be empty when only the selector byte was given.
    std::ofstream (input, std::ios::binary).write (reinterpret_cast<const char*> (data + 1), (std::streamsize) size - 1);
    fs::copy_file (folder() / ("template" + std::to_string (outIndex)), output, fs::copy_options::overwrite_existing);
    // Measured on the fresh copy before any tags are carried, so the comparison below catches any
    // audio lost by the tag write.
    const auto expectedFrames = framesOf (output);

    const auto report = carryTags (input.string(), inFormat, output.string(), outFormat, writtenText (outFormat));
    std::string problem;
    if (report.failed)
        problem = "the tags could not be written into a sound output: " + report.error;
    else if (const auto frames = framesOf (output.string()); frames != expectedFrames)
        problem = "the output decodes to " + std::to_string (frames) + " frames, not " + std::to_string (expectedFrames);
    else if (const auto check = checkDone (output.string(), identity, expectedFrames, 0); ! check.done)
        problem = "the output " + check.reason;

    // The error_code overloads keep a missing file from throwing during cleanup.
    std::error_code ignored;
    fs::remove (input, ignored);
    fs::remove (output, ignored);
    return problem;
}
