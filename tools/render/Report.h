#pragma once

#include "RenderJob.h"

#include <string>

// The one line a file ends with, e.g.
// "ok     take1.wav -> out/take1.wav  peak -6.2 dBFS -> true peak -3.2 dBTP  loudness -23.0 -> -19.8 LUFS  (12.3 s of audio, 140x real time)",
// followed, for a lossy output, by its encoding ("MP3 192 kbit/s constant"); or "done   ..." for an
// output already done, or "FAILED take1.wav: why".
std::string resultLine (const RenderTask& task, const RenderResult& result, double wallSeconds);
