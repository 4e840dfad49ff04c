#pragma once

#include <string>
#include <vector>

// A FLAC's cue sheet and application blocks. TagLib keeps them when it saves a FLAC but hands
// them to no one, so they are copied with libFLAC's own metadata interface, into the output once
// TagLib has saved its tags. The output's audio is as long as the input's, so a cue sheet's track
// offsets still hold.
struct FlacBlockReport
{
    int carried = 0;
    std::vector<std::string> leftOut; // for an output of another format
    bool failed = false;              // the output could not be written: the render fails
};

// The input's blocks: copied if the output is a FLAC, else named as left out.
FlacBlockReport carryFlacBlocks (const std::string& input, const std::string& output, bool outputIsFlac);
