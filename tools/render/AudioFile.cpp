/*
 * Opens recordings for reading through libsndfile and writes processed audio back out.
 * InputFile::open refuses files that are cut short, unreadable or outside the channel and rate
 * limits. For an MP3 whose ID3v2 tag hides its audio, it reads through a FileWindow instead of the
 * whole file. chooseOutputFormat derives the container, sample format and dither depth from the
 * input's SF_INFO and the asked name. OutputFile::open writes the codec settings and the input's
 * metadata before any audio, write dithers to integers where the format has a bit depth, and close
 * must be called to learn whether anything failed.
 */
#include "AudioFile.h"

#include "Dither.h"
#include "FileWindow.h"
#include "Formats.h"
#include "MpegStream.h"
#include "Id3v2Reading.h"

#include <array>
#include <cstdio>

#include <sys/stat.h>

namespace
{
// The string fields metadata() copies from the input and OutputFile::open writes back; an id the
// input lacks is skipped.
constexpr std::array<int, 10> carriedStrings { SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST,
                                               SF_STR_COMMENT, SF_STR_DATE, SF_STR_ALBUM, SF_STR_LICENSE,
                                               SF_STR_TRACKNUMBER, SF_STR_GENRE };

// The bit depth TpdfQuantiser dithers to; 0 for any subtype written as floats (32-bit PCM, float,
// double) or by a codec, which turns dithering off.
int bitsOfSubtype (int subtype)
{
    switch (subtype)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        default: return 0;
    }
}
} // namespace

// The log says, e.g., "data : 1152000 (should be 499906)".
bool audioChunkCutShort (SNDFILE* file)
{
    // libsndfile copies its log into this fixed buffer, so only its first 8192 bytes are looked
    // at, and the text ends at the first NUL.
    std::string log (8192, '\0');
    sf_command (file, SFC_GET_LOG_INFO, log.data(), (int) log.size());
    std::size_t start = 0;
    while (start < log.size() && log[start] != '\0')
    {
        const auto end = log.find ('\n', start);
        const auto line = log.substr (start, end == std::string::npos ? std::string::npos : end - start);
        // Moves past the newline, or to the end for a last line without one, so the loop always
        // ends.
        start = end == std::string::npos ? log.size() : end + 1;

        unsigned long long stated = 0, actual = 0;
        char chunk[8] {};
        // With the header's example the chunk is "data", stated is 1152000 and actual is 499906:
        // three fields match, the chunk is an audio one and 499906 < 1152000, so it is cut short.
        // %7s leaves room for the terminator in the 8-byte chunk.
        if (std::sscanf (line.c_str(), "%7s : %llu (should be %llu)", chunk, &stated, &actual) == 3
            && (std::string (chunk) == "data" || std::string (chunk) == "SSND") && actual < stated)
            return true;
    }
    return false;
}

namespace
{
sf_count_t windowLength (void* window) { return static_cast<FileWindow*> (window)->size(); }
sf_count_t windowSeek (sf_count_t offset, int whence, void* window) { return static_cast<FileWindow*> (window)->seek (offset, whence); }
sf_count_t windowRead (void* buffer, sf_count_t bytes, void* window) { return static_cast<FileWindow*> (window)->read (buffer, bytes); }
// Reading only: any write reports 0 bytes written.
sf_count_t cannotWrite (const void*, sf_count_t, void*) { return 0; }
sf_count_t windowTell (void* window) { return static_cast<FileWindow*> (window)->tell(); }
// sf_open_virtual passes the window pointer back as each callback's void*, so the window must
// outlive the SNDFILE, which is why InputFile keeps it.
SF_VIRTUAL_IO windowIo { windowLength, windowSeek, windowRead, cannotWrite, windowTell };
} // namespace

std::unique_ptr<InputFile> InputFile::open (const std::string& path, std::string& error)
{
    SF_INFO info {};
    SNDFILE* file = sf_open (path.c_str(), SFM_READ, &info);
    // libsndfile's reason is kept now, because the tag probing and a second open below can replace
    // the library's global error text.
    const std::string refused = file == nullptr ? sf_strerror (nullptr) : "";
    std::unique_ptr<FileWindow> window;
    std::int64_t audioStart = 0;
    // Only a file libsndfile refused or read as MPEG gets the ID3v2 check.
    if (file == nullptr || (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
    {
        // An ID3v2 tag whose size hides audio from libsndfile and libmpg123 (Id3v2Reading.h): the
        // audio is read from where TagLib finds it.
        const auto tag = id3v2Extent (path);
        // A tag reaching past the end, with no audio found after it, leaves nothing to decode.
        if (tag.sizePastEnd && tag.audioStart < 0)
        {
            error = "cannot read it: its ID3v2 tag claims " + std::to_string (tag.declaredSize) + " bytes of the file's "
                    + std::to_string (tag.fileSize) + ", and no MPEG audio follows the frames TagLib could read of it";
            if (file != nullptr)
                sf_close (file);
            return nullptr;
        }
        // If the window cannot be opened, the first open's result stands, null or not.
        if (tag.audioStart >= 0 && (window = FileWindow::open (path, tag.audioStart)) != nullptr)
        {
            if (file != nullptr)
                sf_close (file);
            // Cleared so the virtual open fills it afresh for the audio alone.
            info = {};
            file = sf_open_virtual (&windowIo, SFM_READ, &info, window.get());
            // Passed on so the MPEG frame scan starts where the window does.
            audioStart = tag.audioStart;
        }
    }
    if (file == nullptr)
    {
        error = "cannot read it: " + (refused.empty() ? std::string (sf_strerror (nullptr)) : refused);
        return nullptr;
    }

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<InputFile> input (new InputFile (file, info));
    input->window = std::move (window);
    // Runs before the checks below so that an MPEG file's length and bit rate come from the frame
    // scan; any error it sets ends the open.
    input->describeStream (path, audioStart, error);
    if (! error.empty())
        return nullptr;
    // Checked in this order, so a truncated file is reported as cut off even if its channels or
    // rate would also be refused.
    if (audioChunkCutShort (file))
        error = "it is cut off: its header announces more audio than the file holds";
    else if (info.channels < 1 || info.channels > 2)
        error = "it has " + std::to_string (info.channels) + " channels; only mono and stereo files can be processed";
    else if (info.samplerate < minSampleRate || info.samplerate > maxSampleRate)
        error = "its sample rate is " + std::to_string (info.samplerate) + " Hz; from 8000 to 384000 Hz can be processed";
    // On refusal the InputFile is destroyed here, which closes the SNDFILE and the window.
    return error.empty() ? std::move (input) : nullptr;
}

// file is never null here, since open builds an InputFile only after a successful sf_open or
// sf_open_virtual.
InputFile::~InputFile() { sf_close (file); }

void InputFile::describeStream (const std::string& path, std::int64_t audioStart, std::string& error)
{
    // For uncompressed formats the header's length stands, and they return below with no stream
    // description.
    length = sfInfo.frames;
    const int subtype = sfInfo.format & SF_FORMAT_SUBMASK;
    const bool mpeg = (sfInfo.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    if (! mpeg && subtype != SF_FORMAT_VORBIS && subtype != SF_FORMAT_OPUS)
        return;

    stream.bitrateMode = sf_command (file, SFC_GET_BITRATE_MODE, nullptr, 0);
    struct stat st {};
    // Without an MPEG scan the byte count is the whole file's, headers and tags included, or 0 if
    // stat fails, which makes the average 0.
    std::int64_t audioBytes = ::stat (path.c_str(), &st) == 0 ? (std::int64_t) st.st_size : 0;

    if (mpeg)
    {
        // libsndfile's length of an MP3 without a header frame is a guess from the file's size,
        // tags included; the library's scan of the frames gives the true one.
        MpegStream header;
        // audioStart makes the scan begin past a tag that hides the audio, matching the window
        // libsndfile reads.
        if (! readMpegStream (path, header, audioStart))
        {
            error = "cannot read it: no MPEG audio frame found";
            return;
        }
        if (header.cutOff())
        {
            error = "it is cut off: " + std::to_string (header.frames) + " of the " + std::to_string (header.announcedFrames)
                    + " MPEG frames its header announces";
            return;
        }
        stream.frameKbps = header.kbps;
        audioBytes = header.audioBytes;
        length = header.samples;
    }
    if (length > 0 && sfInfo.samplerate > 0)
        stream.averageKbps = (double) audioBytes * 8.0 / 1000.0 / ((double) length / sfInfo.samplerate);
}

Metadata InputFile::metadata() const
{
    Metadata m;
    for (int id : carriedStrings)
        if (const char* text = sf_get_string (file, id))
            m.strings.emplace_back (id, text);

    // The chunk is kept as the raw bytes of the struct and copied back byte for byte by
    // OutputFile::open, so both sides depend on the same SF_BROADCAST_INFO layout.
    SF_BROADCAST_INFO bext {};
    if (sf_command (file, SFC_GET_BROADCAST_INFO, &bext, sizeof (bext)) == SF_TRUE)
    {
        const auto* bytes = reinterpret_cast<const char*> (&bext);
        m.broadcastInfo.assign (bytes, bytes + sizeof (bext));
    }
    return m;
}

std::int64_t InputFile::read (float* interleaved, std::int64_t frames)
{
    const auto got = sf_readf_float (file, interleaved, frames);
    // A short count alone means end of file; -1 is returned only when libsndfile has recorded an
    // error.
    return sf_error (file) != SF_ERR_NO_ERROR ? -1 : got;
}

// Reads this file's error state, unlike the sf_strerror(nullptr) calls in open.
std::string InputFile::lastError() const { return sf_strerror (file); }

namespace
{
// Asks libsndfile whether this format can be written with the input's rate and channel count.
bool holds (int sfFormat, const SF_INFO& input)
{
    SF_INFO check {};
    check.samplerate = input.samplerate;
    check.channels = input.channels;
    check.format = sfFormat;
    return sf_format_check (&check) == SF_TRUE;
}

bool isPcmOrFloat (int subtype)
{
    // True for 8, 16, 24 and 32-bit PCM, float and double: the subtypes that --bits may replace.
    return bitsOfSubtype (subtype) > 0 || subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// A container other than the input's: its codec if its name implies one, else the input's
// sample format if it fits, else the first of these that does.
int subtypeFor (int container, int codec, const SF_INFO& input)
{
    // A codec implied by the name, such as Vorbis for .ogg or Opus for .opus, is used as is;
    // chooseOutputFormat's holds() check decides whether it fits.
    if (codec != 0)
        return codec;
    const int inputSubtype = input.format & SF_FORMAT_SUBMASK;
    if (isPcmOrFloat (inputSubtype) && holds (container | inputSubtype, input))
        return inputSubtype;
    // Highest resolution first, so a container that refuses the input's sample format gets the
    // finest one it accepts.
    for (int subtype : { SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8 })
        if (holds (container | subtype, input))
            return subtype;
    // Nothing fits: the input's subtype is returned, and chooseOutputFormat's holds() check
    // reports the failure.
    return inputSubtype;
}
} // namespace

bool chooseOutputFormat (const SF_INFO& input, int asked, BitDepth bits, OutputFormat& format, std::string& error)
{
    // asked 0 means the name gave no format, so the input's container and subtype are kept.
    const bool keep = asked == 0 || keepsContainer (asked, input.format);
    const int container = keep ? input.format & SF_FORMAT_TYPEMASK : asked & SF_FORMAT_TYPEMASK;
    int subtype = keep ? input.format & SF_FORMAT_SUBMASK : subtypeFor (container, asked & SF_FORMAT_SUBMASK, input);

    // Lossy and companded codecs keep their codec: a bit depth means nothing to them.
    if (isPcmOrFloat (subtype) && bits != BitDepth::asInput)
        subtype = bits == BitDepth::int16 ? SF_FORMAT_PCM_16 : bits == BitDepth::int24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;

    // Byte order is carried over only when the container is the input's; a new container gets
    // libsndfile's default.
    format.sfFormat = container | subtype | (keep ? input.format & SF_FORMAT_ENDMASK : 0);
    // This is 0 for 32-bit, float and codec outputs, which OutputFile then writes as floats
    // without dither.
    format.quantiseBits = bitsOfSubtype (subtype);

    if (! holds (format.sfFormat, input))
    {
        // The message names --bits when a depth was asked, since that is what the container
        // refused; otherwise it blames the rate or the channel count.
        error = bits != BitDepth::asInput ? "this file's container cannot hold the asked sample format (--bits)"
                                          : "its output's format cannot hold " + std::to_string (input.samplerate) + " Hz audio in "
                                                + std::to_string (input.channels) + (input.channels == 1 ? " channel" : " channels");
        return false;
    }
    return true;
}

OutputFile::OutputFile (SNDFILE* f, const OutputFormat& fmt, int ch) : file (f), format (fmt), channels (ch)
{
    // Every output uses the same fixed seed, so its dither, and so its bytes, do not depend on
    // which worker writes it or in what order.
    if (format.quantiseBits > 0)
        quantiser = std::make_unique<TpdfQuantiser> (format.quantiseBits, 0x5152565244495448ull);
}

std::unique_ptr<OutputFile> OutputFile::open (int fd, const OutputFormat& format, int sampleRate, int channels,
                                              const Metadata& metadata, std::string& error)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format.sfFormat;
    // SF_FALSE leaves the descriptor open on sf_close, because the caller owns it.
    SNDFILE* file = sf_open_fd (fd, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
    {
        error = std::string ("cannot write the output: ") + sf_strerror (nullptr);
        return nullptr;
    }

    // The codec's settings and the text go first: some containers (FLAC, Ogg, MP3) take them only
    // before the audio. Setting the mode re-reads the level, so the level comes after it.
    if (format.encoding.lossy())
    {
        int mode = format.encoding.bitrateMode;
        // A negative mode leaves libsndfile's default bit rate mode in place.
        if (mode >= 0)
            sf_command (file, SFC_SET_BITRATE_MODE, &mode, sizeof (mode));
        double level = format.encoding.compressionLevel;
        // Only a refused level fails the open; a refused mode is ignored.
        if (sf_command (file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof (level)) != SF_TRUE)
        {
            error = "cannot set the encoder to " + format.encoding.description + ": " + sf_strerror (file);
            sf_close (file);
            return nullptr;
        }
    }

    if (! metadata.broadcastInfo.empty())
    {
        SF_BROADCAST_INFO bext {};
        // Restores the raw struct bytes that InputFile::metadata took; from there the vector holds
        // exactly sizeof (SF_BROADCAST_INFO) bytes.
        std::copy (metadata.broadcastInfo.begin(), metadata.broadcastInfo.end(), reinterpret_cast<char*> (&bext));
        // The results of this call and of sf_set_string are not checked, so metadata the container
        // refuses does not fail the open.
        sf_command (file, SFC_SET_BROADCAST_INFO, &bext, sizeof (bext));
    }
    for (const auto& [id, text] : metadata.strings)
        sf_set_string (file, id, text.c_str());

    // Floats beyond full scale stay as they are in a float file and are clipped, not wrapped, in any other.
    sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<OutputFile> (new OutputFile (file, format, channels));
}

OutputFile::~OutputFile()
{
    if (file != nullptr)
        sf_close (file);
}

bool OutputFile::write (const float* interleaved, std::int64_t frames)
{
    // The interleaved sample count is frames times channels: for example, 512 stereo frames are
    // 1024 samples.
    const auto samples = (std::size_t) (frames * channels);
    sf_count_t written = 0;
    if (quantiser != nullptr)
    {
        // Reused across calls, so it only grows to the largest block written.
        quantised.resize (samples);
        for (std::size_t i = 0; i < samples; ++i)
            quantised[i] = (*quantiser) (interleaved[i]);
        // The quantiser's output is already left-justified in 32 bits, which is the layout the int
        // writer expects.
        written = sf_writef_int (file, quantised.data(), frames);
    }
    else
    {
        written = sf_writef_float (file, interleaved, frames);
    }

    // Sticky: after one short write, every later write and close report failure.
    failed = failed || written != frames;
    return ! failed;
}

bool OutputFile::close (std::string& error)
{
    // Asks libsndfile to flush the file before its error state is read.
    sf_write_sync (file);
    const bool ok = ! failed && sf_error (file) == SF_ERR_NO_ERROR;
    if (! ok)
        error = std::string ("writing the output failed: ") + sf_strerror (file);
    // sf_close finishes the headers. Its failure counts only if nothing failed before, so an
    // earlier, more specific message is kept.
    if (sf_close (file) != 0 && ok)
    {
        error = "writing the output failed while finishing it";
        // Set to null so the destructor does not close the file a second time.
        file = nullptr;
        return false;
    }
    file = nullptr;
    return ok;
}
