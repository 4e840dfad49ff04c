#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include <sys/types.h>

// Files, processes and folders for the qrv-render tests.
namespace rendertest
{
// A fresh folder, removed with everything in it when the object goes.
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    std::string operator/ (const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> entries() const; // names, hidden ones included
    std::string path;
};

struct Audio
{
    int sampleRate = 48000;
    int channels = 2;
    std::vector<float> interleaved;
    std::int64_t frames() const { return (std::int64_t) interleaved.size() / channels; }
};

// A deterministic voice-like test signal (harmonics, vibrato, a little noise), peak about `level`.
Audio makeSignal (int sampleRate, int channels, double seconds, float level = 0.5f);

struct FileText
{
    std::string title, artist, comment;
    std::string bwfDescription; // written as a BWF bext chunk when not empty
};

// Writes audio with libsndfile in the given format; fails the test if it cannot.
void writeFile (const std::string& path, const Audio& audio, int sfFormat, const FileText& text = {});

struct ReadBack
{
    SF_INFO info {};
    Audio audio;
    FileText text;
};
ReadBack readFile (const std::string& path);

std::string readBytes (const std::string& path);

// Frames as decoded, to the end (a header may only estimate them); -1 if libsndfile cannot open it.
std::int64_t decodedFrames (const std::string& path);

struct RunResult
{
    int exitCode = -1;
    std::string out, err;
};

// Runs qrv-render with the built bundle and the given arguments, no terminal. A file size limit
// makes every write beyond it fail, as on a full disk. Standard input comes from inFile.
RunResult runRender (const std::vector<std::string>& args, long fileSizeLimit = 0, const std::string& inFile = "/dev/null");
// Starts it and returns its process id; output goes to the given files.
pid_t startRender (const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                   long fileSizeLimit = 0, const std::string& inFile = "/dev/null");

// Runs a shell command line in `folder` with a `qrv-render` first on the PATH that is the built one
// with the built bundle, as a user's installed one would be.
RunResult runShell (const std::string& commandLine, const ScratchFolder& folder);

// Whether a program is on the PATH.
bool haveProgram (const std::string& name);
int waitForExit (pid_t pid);

// The audio as the plug-in's processor, run directly (no host), gives it: same settings, same
// blocks as qrv-render.
struct Knobs
{
    bool tube = true;
    float eq = 0.0f, inputDb = 0.0f, outputDb = 0.0f;
};
Audio processDirectly (const Audio& input, const Knobs& knobs);
} // namespace rendertest
