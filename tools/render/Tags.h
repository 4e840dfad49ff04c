#pragma once

#include "AudioFile.h"

#include <string>
#include <vector>

// What became of an input's tags in its output.
struct TagReport
{
    int carried = 0;                  // frames, fields and pictures written into the output
    std::vector<std::string> leftOut; // what the output does not get, each with its reason
    bool failed = false;              // the output could not be written: the render fails
    std::string error;
};

// Carries an input's tags into its output through TagLib, once libsndfile has written and closed
// the output and before it is moved into place. From a tag of the same kind everything is copied
// (ID3v2 frames, pictures, chapters and lyrics among them, between MP3, WAV and AIFF; Vorbis
// comments and pictures between FLAC, Ogg Vorbis and Opus; RIFF INFO between WAVs); from another
// kind, the fields both can name and the front cover. Tags that state the input's level
// (ReplayGain, R128, iTunNORM, RVA2) and those that locate the input's bytes (MLLT, SEEK, ASPI)
// would be wrong for the output and are dropped. The field the resume record lives in keeps what
// libsndfile wrote there (`written`), whatever the input's tag held. A tag the library cannot read
// costs nothing but itself: the report says what was left out. A FLAC's cue sheet and application
// blocks go into a FLAC output (FlacBlocks.h).
TagReport carryTags (const std::string& inputPath, int inputFormat, const std::string& outputPath, int outputFormat,
                     const Metadata& written);
