/*
 * Carries one file from opening to a committed output. open does every check that can refuse the
 * file before any audio flows. It opens the input, chooses the output format and lossy encoding,
 * refuses an existing output or checks it against its record, fingerprints the input and stamps
 * the record into the metadata. Last, it creates and opens a temporary output. run then streams
 * fixed-size blocks through the meters and the processor into that output. Only after closing the
 * output, carrying the tags and committing the temporary does run report success with the levels
 * before and after.
 */
#include "RenderJob.h"

#include "Resume.h"
#include "SafeOutput.h"
#include "Tags.h"

#include <vector>

namespace
{
RenderResult failure (std::string reason)
{
    RenderResult r;
    r.reason = std::move (reason);
    return r;
}

void deinterleave (const float* in, std::vector<std::vector<float>>& out, int channels, std::int64_t frames)
{
    // Frame i of channel c sits at in[i * channels + c], so stereo comes as L R L R. out must hold
    // channels vectors of at least frames samples each.
    for (int c = 0; c < channels; ++c)
        for (std::int64_t i = 0; i < frames; ++i)
            out[(std::size_t) c][(std::size_t) i] = in[i * channels + c];
}

// Everything besides the input that shapes an output's bytes: the knobs, the sample format (and
// with it the dither) and a lossy codec's setting.
std::string outputSettingsText (const JobSettings& s, const OutputFormat& format)
{
    // Its digest goes into the record, so a change in the knobs, the bit depth, the format number
    // or the encoding description makes checkDone report other settings, and the file is rendered
    // again.
    return s.knobs + "; bits " + bitDepthName (s.bits) + "; format " + std::to_string (format.sfFormat) + "; "
           + format.encoding.description;
}

void interleave (const std::vector<std::vector<float>>& in, float* out, int channels, std::int64_t frames)
{
    for (int c = 0; c < channels; ++c)
        for (std::int64_t i = 0; i < frames; ++i)
            out[i * channels + c] = in[(std::size_t) c][(std::size_t) i];
}
} // namespace

RenderJob::RenderJob (const RenderTask& t, const JobSettings& s) : task (t), settings (s) {}
RenderJob::~RenderJob() = default;

// Valid only on a job that open returned: the constructor is private, and open returns null unless
// input is set.
int RenderJob::sampleRate() const noexcept { return input->info().samplerate; }
int RenderJob::channels() const noexcept { return input->info().channels; }

std::unique_ptr<RenderJob> RenderJob::open (const RenderTask& task, const JobSettings& settings, Opening& opening)
{
    // On failure the result is null with the error set. For an output already done it is null with
    // alreadyDone true, and no error is set here.
    auto& error = opening.error;
    std::unique_ptr<RenderJob> job (new RenderJob (task, settings));
    job->input = InputFile::open (task.input, error);
    if (job->input == nullptr)
        return nullptr;

    const auto& info = job->input->info();
    OutputFormat format;
    // target keeps the input's rate and channels but takes the output's format, so chooseEncoding
    // judges the output.
    SF_INFO target = info;
    if (! chooseOutputFormat (info, task.format, settings.bits, format, error))
        return nullptr;
    target.format = format.sfFormat;
    if (! chooseEncoding (target, job->input->lossyStream(), settings.quality, format.encoding, error))
        return nullptr;
    job->encoding = opening.encoding = format.encoding.description;

    const bool exists = identify (task.output).has_value();
    // Refused before fingerprinting, which would read the whole input.
    if (exists && ! settings.replace && ! settings.skipDone)
    {
        error = task.output + " exists; kept it (--force replaces)";
        return nullptr;
    }

    RenderIdentity identity { settings.rendererVersion, settings.pluginVersion,
                              settingsDigest (outputSettingsText (settings, format)), 0 };
    if (! fingerprintInput (task.input, identity.input, error))
        return nullptr;

    if (exists && settings.skipDone)
    {
        // A shortfall of 0 means the output must hold exactly the input's frame count.
        const auto check = checkDone (task.output, identity, job->input->frames(), 0);
        opening.alreadyDone = check.done;
        if (check.done)
            return nullptr;
        // If the output is not done but replacing is allowed, the code falls through and renders
        // it again.
        if (! settings.replace)
        {
            error = task.output + " " + check.reason + "; kept it (--force replaces)";
            return nullptr;
        }
    }

    auto metadata = job->input->metadata();
    // The record goes into the comment for an MP3 output and into the software string otherwise.
    stampRecord (metadata, recordText (identity), (format.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG);
    // Kept for carryTags after the audio is written.
    job->written = metadata;
    job->outputFormat = format.sfFormat;

    // Created only after every check that can refuse the file has passed.
    job->temporary = TemporaryOutput::create (task.output, error);
    if (job->temporary == nullptr)
        return nullptr;
    job->output = OutputFile::open (job->temporary->descriptor(), format, info.samplerate, info.channels, metadata, error);
    if (job->output == nullptr)
        return nullptr;
    return job;
}

// The processor must already be prepared for sampleRate() and channels().
RenderResult RenderJob::run (BlockProcessor& processor, const std::function<void (double)>& onProgress)
{
    const auto& info = input->info();
    const int numChannels = info.channels;
    LoudnessMeter before (numChannels, info.samplerate, settings.truePeakInput);
    LoudnessMeter after (numChannels, info.samplerate, settings.truePeak);
    std::vector<float> interleaved ((std::size_t) (renderBlockSize * numChannels));
    std::vector<std::vector<float>> planar ((std::size_t) numChannels, std::vector<float> ((std::size_t) renderBlockSize));
    // Holds the first and the last channel: for mono both point to the one channel, and for stereo
    // to left and right. numChannels tells the processor how many to use.
    float* pointers[2] = { planar[0].data(), planar[(std::size_t) (numChannels - 1)].data() };

    std::int64_t done = 0;
    for (;;)
    {
        // Checked once per block, so a stop takes effect within one block of audio.
        if (stopRequested())
            return failure ("stopped");

        const auto got = input->read (interleaved.data(), renderBlockSize);
        if (got < 0)
            return failure ("cannot decode it after " + std::to_string (done) + " frames: " + input->lastError());
        if (got == 0)
            break;

        // The input is metered before processing and the output after it, both in interleaved
        // form.
        before.add (interleaved.data(), got);
        deinterleave (interleaved.data(), planar, numChannels, got);
        processor.process (pointers, numChannels, (int) got);
        interleave (planar, interleaved.data(), numChannels, got);
        after.add (interleaved.data(), got);

        std::string error;
        if (! output->write (interleaved.data(), got))
        {
            // The failure reason is whatever close reports.
            output->close (error);
            return failure (error);
        }
        done += got;
        // An input whose frame count is unknown reports no progress.
        if (input->frames() > 0)
            onProgress ((double) done / (double) input->frames());
    }

    // A header that promises more audio than the file holds is a cut-off file, not a short take.
    if (input->frames() > 0 && done < input->frames())
        return failure ("it is cut off: " + std::to_string (done) + " of the " + std::to_string (input->frames())
                        + " frames its header announces");

    std::string error;
    // Order matters: the output is closed before carryTags reads the temporary by its path, and
    // the commit comes last, so a tag failure leaves no output in place.
    if (! output->close (error))
        return failure (error);
    const auto tags = carryTags (task.input, info.format, temporary->path(), outputFormat, written);
    if (tags.failed)
        return failure (tags.error);
    if (! temporary->commit (settings.replace, error))
        return failure (error);

    RenderResult r;
    r.ok = true;
    r.before = { before.peakDb(), before.integratedLufs() };
    r.after = { after.peakDb(), after.integratedLufs() };
    // The peak kinds are copied so the report can name each side's unit.
    r.truePeak = settings.truePeak;
    r.truePeakInput = settings.truePeakInput;
    r.frames = done;
    r.sampleRate = info.samplerate;
    r.encoding = encoding;
    r.tagsCarried = tags.carried;
    r.tagsLeftOut = tags.leftOut;
    return r;
}
