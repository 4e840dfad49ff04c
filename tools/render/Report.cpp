/*
 * Formats the one line a file ends with. A failure gives its reason, and a skipped output is
 * marked done. A rendered file shows its peaks, its loudness before and after, its timing, its
 * encoding and any tags left out.
 */
#include "Report.h"

#include <cmath>
#include <cstdio>

namespace
{
std::string level (double value)
{
    // Any value that is not finite, NaN included, is printed as "-inf".
    if (! std::isfinite (value))
        return "-inf";
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    return text;
}

// "true peak -3.0 -> -0.9 dBTP", "peak -3.1 -> -1.2 dBFS", or by default "peak -3.1 dBFS -> true peak -0.9 dBTP".
std::string peaks (const RenderResult& r)
{
    const auto unit = [] (bool truePeak) { return truePeak ? std::string (" dBTP") : std::string (" dBFS"); };
    const auto name = [] (bool truePeak) { return truePeak ? std::string ("true peak ") : std::string ("peak "); };
    // When both sides measure the same kind of peak, the name and the unit are printed once.
    if (r.truePeakInput == r.truePeak)
        return name (r.truePeak) + level (r.before.peakDb) + " -> " + level (r.after.peakDb) + unit (r.truePeak);
    return name (r.truePeakInput) + level (r.before.peakDb) + unit (r.truePeakInput) + " -> " + name (r.truePeak)
           + level (r.after.peakDb) + unit (r.truePeak);
}
// "  tags left out: RVA2 (the input's level); CHAP (no such field in the output's format)"
std::string leftOut (const RenderResult& r)
{
    std::string text;
    for (const auto& what : r.tagsLeftOut)
        text += (text.empty() ? "  tags left out: " : "; ") + what;
    return text;
}
} // namespace

std::string resultLine (const RenderTask& task, const RenderResult& r, double wallSeconds)
{
    // A skipped result is ok as well, so failure must be tested first.
    if (! r.ok)
        return "FAILED " + task.input + ": " + r.reason;
    if (r.skipped)
        return "done   " + task.input + " -> " + task.output + "  (already done; skipped)";

    // 543,000 frames at 44,100 Hz are 12.3 s, and with a wall time of 0.0879 s that gives 140x. A
    // rate or wall time of zero prints 0.
    const double audioSeconds = r.sampleRate > 0 ? (double) r.frames / r.sampleRate : 0.0;
    char timing[96];
    std::snprintf (timing, sizeof (timing), "(%.1f s of audio, %.0fx real time)", audioSeconds,
                   wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0);

    return "ok     " + task.input + " -> " + task.output
           + "  " + peaks (r)
           + "  loudness " + level (r.before.loudnessLufs) + " -> " + level (r.after.loudnessLufs) + " LUFS  "
           + timing + (r.encoding.empty() ? "" : "  " + r.encoding) + leftOut (r);
}
