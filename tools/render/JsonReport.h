#pragma once

#include "Knobs.h"
#include "RenderJob.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// --report FILE: one JSON object a line per input (JSON Lines), appended as each file ends. Each
// line goes out in one write to a file opened for appending, so it is on disk for readers at once,
// a killed batch leaves only whole lines, and runs sharing one file do not mix their lines.
class JsonReport final
{
public:
    static std::unique_ptr<JsonReport> open (const std::string& path, const KnobSettings& knobs,
                                             const JobSettings& job, std::string& error);
    ~JsonReport();

    void write (const RenderTask& task, const RenderResult& result, double wallSeconds);

    // The object for one file, as written.
    static juce::var describe (const RenderTask& task, const RenderResult& result, double wallSeconds,
                               const juce::var& settings);

private:
    JsonReport (int fd, juce::var settings);
    int fd;
    juce::var settings;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JsonReport)
};
