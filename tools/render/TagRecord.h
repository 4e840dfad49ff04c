#pragma once

#include "AudioFile.h"
#include "TagFiles.h"

// The resume record lives where libsndfile put it (Resume.h): the software field, or for an MP3
// the comment libsndfile reads back, which is the last one without a description. A copied tag
// neither replaces it nor brings an older record along. Called once the input's tags are in
// `out`, before it is saved.
void keepRecord (Tagged& out, const Metadata& written);
