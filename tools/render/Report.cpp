#include "Report.h"

#include <cmath>
#include <cstdio>

namespace
{
std::string level (double value)
{
    if (! std::isfinite (value))
        return "-inf";
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    return text;
}
} // namespace

std::string resultLine (const RenderTask& task, const RenderResult& r, double wallSeconds)
{
    if (! r.ok)
        return "FAILED " + task.input + ": " + r.reason;
    if (r.skipped)
        return "done   " + task.input + " -> " + task.output + "  (already done; skipped)";

    const double audioSeconds = r.sampleRate > 0 ? (double) r.frames / r.sampleRate : 0.0;
    char timing[96];
    std::snprintf (timing, sizeof (timing), "(%.1f s of audio, %.0fx real time)", audioSeconds,
                   wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0);

    return "ok     " + task.input + " -> " + task.output
           + (r.truePeak ? "  true peak " : "  peak ") + level (r.before.peakDb) + " -> " + level (r.after.peakDb)
           + (r.truePeak ? " dBTP" : " dBFS")
           + "  loudness " + level (r.before.loudnessLufs) + " -> " + level (r.after.loudnessLufs) + " LUFS  "
           + timing + (r.encoding.empty() ? "" : "  " + r.encoding);
}
