/*
 * Appends one JSON line per input to a report file. open() opens the file for appending and builds
 * the run's settings object once. For each file, write() serialises the result through describe(),
 * embedding that same settings object, and sends the text with raw write calls until every byte is
 * out. A write that fails is warned about once; each later line is still tried.
 */
#include "JsonReport.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Builds a JSON object from name and value pairs; the var takes over the new DynamicObject.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

// Levels to a tenth, as printed; silence (-inf) becomes null.
juce::var level (double value)
{
    // For example, -12.34 becomes -12.3, and -inf becomes a void var, written as null.
    return std::isfinite (value) ? juce::var (std::round (value * 10.0) / 10.0) : juce::var();
}

} // namespace

JsonReport::JsonReport (int d, juce::var s) : fd (d), settings (std::move (s)) {}

JsonReport::~JsonReport() { ::close (fd); }

std::unique_ptr<JsonReport> JsonReport::open (const std::string& path, const KnobSettings& knobs, const JobSettings& job,
                                              std::string& error)
{
    // O_APPEND makes each write land at the file's current end, even with other processes writing
    // to it. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = "cannot write the report " + path + ": " + std::strerror (errno);
        return nullptr;
    }
    // EQ is rounded to a tenth; the dB values go out as doubles.
    auto settings = object ({ { "tube", knobs.tube },
                              { "eq", std::round (knobs.eq * 10.0) / 10.0 },
                              { "input_db", (double) knobs.inputDb },
                              { "output_db", (double) knobs.outputDb },
                              { "bits", bitDepthName (job.bits) },
                              { "plugin_version", juce::String (job.pluginVersion) },
                              { "renderer_version", juce::String (job.rendererVersion) } });
    return std::unique_ptr<JsonReport> (new JsonReport (fd, std::move (settings)));
}

juce::var JsonReport::describe (const RenderTask& task, const RenderResult& r, double wallSeconds, const juce::var& settings)
{
    // skipped wins over ok, so a skipped file always reads "skipped-done".
    const char* status = r.skipped ? "skipped-done" : r.ok ? "rendered" : "failed";
    auto line = object ({ { "input", juce::String (task.input) },
                          { "output", juce::String (task.output) },
                          { "status", status },
                          { "settings", settings } });
    auto* o = line.getDynamicObject();
    if (! r.ok)
        o->setProperty ("reason", juce::String (r.reason));
    if (! r.encoding.empty())
        o->setProperty ("encoding", juce::String (r.encoding));
    // Only a file actually rendered gets measurements and tags; skipped and failed lines carry
    // none of them.
    if (r.ok && ! r.skipped)
    {
        // For example, 441000 frames at 44100 Hz give 10 s; a zero rate gives 0.
        const double audioSeconds = r.sampleRate > 0 ? (double) r.frames / r.sampleRate : 0.0;
        // The before and after units come from separate flags, so a line can mix dBTP and dBFS.
        const auto unit = [] (bool truePeak) { return truePeak ? "dBTP" : "dBFS"; };
        o->setProperty ("peak", object ({ { "before", level (r.before.peakDb) }, { "before_unit", unit (r.truePeakInput) },
                                          { "after", level (r.after.peakDb) }, { "after_unit", unit (r.truePeak) } }));
        o->setProperty ("loudness_lufs", object ({ { "before", level (r.before.loudnessLufs) }, { "after", level (r.after.loudnessLufs) } }));
        o->setProperty ("duration_s", audioSeconds);
        o->setProperty ("frames", (juce::int64) r.frames);
        o->setProperty ("sample_rate", r.sampleRate);
        o->setProperty ("wall_s", wallSeconds);
        // Audio seconds per wall second: 10 s rendered in 2 s gives 5. A wall time of zero gives
        // null.
        o->setProperty ("speed", wallSeconds > 0.0 ? juce::var (audioSeconds / wallSeconds) : juce::var());
        juce::Array<juce::var> leftOut;
        for (const auto& what : r.tagsLeftOut)
            leftOut.add (juce::String (what));
        o->setProperty ("tags", object ({ { "carried", r.tagsCarried }, { "left_out", leftOut } }));
    }
    return line;
}

void JsonReport::write (const RenderTask& task, const RenderResult& result, double wallSeconds)
{
    // No spacing keeps the object on one line, as JSON Lines needs.
    const auto options = juce::JSON::FormatOptions{}.withSpacing (juce::JSON::Spacing::none).withMaxDecimalPlaces (3);
    const auto text = juce::JSON::toString (describe (task, result, wallSeconds, settings), options) + "\n";
    const auto bytes = text.toStdString();
    // Loops over partial writes and retries a write that was interrupted by a signal.
    for (std::size_t written = 0; written < bytes.size();)
    {
        const auto n = ::write (fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is also taken as failure, so the loop cannot spin.
        if (n <= 0)
        {
            // Said once: the render goes on, its printed lines still tell everything.
            if (! failed)
                std::cerr << "qrv-render: warning: cannot write the report: " << std::strerror (errno) << "\n";
            failed = true;
            return;
        }
        written += (std::size_t) n;
    }
}
