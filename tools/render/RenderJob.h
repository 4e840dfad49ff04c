#pragma once

#include "AudioFile.h"
#include "Loudness.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The plug-in as a render job sees it: prepared for a file's rate and channels, then fed blocks.
class BlockProcessor
{
public:
    virtual ~BlockProcessor() = default;
    virtual bool prepare (double sampleRate, int channels, int maxBlockSize, std::string& error) = 0;
    virtual void process (float* const* channels, int numChannels, int numSamples) = 0;
};

struct RenderTask
{
    std::string input;
    std::string output;
    int format = 0; // the libsndfile format the output's name asks for; 0: the input's
};

struct RenderResult
{
    bool ok = false;
    bool skipped = false; // ok: the output was already done
    std::string reason;   // why not, when not ok
    std::string encoding; // a lossy output's bit rate or quality
    Levels before {}, after {};
    std::int64_t frames = 0;
    int sampleRate = 0;
    int tagsCarried = 0;                  // tags, fields and pictures carried from the input
    std::vector<std::string> tagsLeftOut; // what of the input's tags the output lacks, and why
    bool truePeak = true;       // after: the output's true peak, else its sample peak
    bool truePeakInput = false; // before: the input's true peak, else its sample peak
};

inline constexpr int renderBlockSize = 4096;

struct JobSettings
{
    BitDepth bits = BitDepth::asInput;
    bool replace = false;  // an existing output may be replaced
    bool truePeak = true;       // the output's true peak, else its sample peak, which costs less
    bool truePeakInput = false; // the input's true peak too
    bool skipDone = false; // an output already made from the same input, so, is kept and counts as done
    QualityOption quality;

    // What the output's record names: everything besides the input that shapes the output's bytes.
    std::string rendererVersion, pluginVersion;
    std::string knobs; // the plug-in's settings, as describe() gives them
};

// Why a job did not open: a failure, or an output that is already done.
struct Opening
{
    std::string error;
    bool alreadyDone = false;
    std::string encoding;
};

class TemporaryOutput;

// One file: opened and checked first (its input readable and mono or stereo, its output format
// possible, its temporary output created), then streamed through a processor prepared for its rate
// and channels into the temporary file, which is renamed into place only when every frame was
// read, processed and written. A stop request ends it early and leaves nothing behind.
class RenderJob
{
public:
    static std::unique_ptr<RenderJob> open (const RenderTask& task, const JobSettings& settings, Opening& opening);
    ~RenderJob();

    int sampleRate() const noexcept;
    int channels() const noexcept;

    RenderResult run (BlockProcessor& preparedProcessor, const std::function<void (double)>& onProgress);

private:
    RenderJob (const RenderTask&, const JobSettings&);

    RenderTask task;
    JobSettings settings;
    std::string encoding;
    std::unique_ptr<InputFile> input;
    Metadata written; // the text libsndfile writes, the resume record in it
    int outputFormat = 0;
    std::unique_ptr<TemporaryOutput> temporary; // declared before output: closed after it
    std::unique_ptr<OutputFile> output;
};
