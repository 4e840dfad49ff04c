#pragma once

#include <string>
#include <vector>

// Tagged files as taggers and podcast editors leave them, made with TagLib, and the tags of a file
// as TagLib reads them back, for comparing an output's with its input's.
namespace rendertest
{
struct TagSpec
{
    int id3v2Version = 4;       // 3 or 4
    std::size_t pictureBytes = 0; // a front cover of random bytes; 0: none
    bool backCover = false;     // a second picture
    bool chapters = false;      // CTOC and two CHAP frames with titles
    bool lyrics = false;        // USLT
    bool levelTags = false;     // ReplayGain and R128 values (ID3v2: TXXX and RVA2)
    std::string comment = "Episode notes";
};

// Adds the tags to an existing MP3, WAV or AIFF (an ID3v2 tag, or chunk), FLAC or Ogg file (Vorbis
// comments and picture blocks), or a WAV's RIFF INFO chunk (infoOnly). False if TagLib refuses.
bool tagFile (const std::string& path, const TagSpec& spec, bool infoOnly = false);

// Adds an APE tag beside an MP3's ID3v2 tag, at its end: these text fields, and a binary item
// ("Cover Art (Front)", as players write it) of that many random bytes if not 0.
bool addApeTag (const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields, std::size_t coverBytes);

// Adds an application block (a 4-character id and that many random bytes) to a FLAC, with libFLAC.
bool addFlacApplicationBlock (const std::string& path, const std::string& id, std::size_t bytes);

// A FLAC's cue sheet and application blocks as libFLAC reads them, one string each:
// "CUESHEET lead-in 0, cd 0, track 1 at 0 (index 1 at 0), ...", "APPLICATION qrvt <size> <hash>".
std::vector<std::string> flacBlockItems (const std::string& path);

// Every ID3v2 frame, Vorbis comment field, RIFF INFO field and picture of a file, one string each:
// "ID3v2 APIC <size> <hash>", "XIPH TITLE=...", "INFO INAM=...", "PICTURE 3 image/jpeg <size> <hash>".
// A comment's resume record line is left out.
std::vector<std::string> tagItems (const std::string& path);

// The common fields as TagLib names them ("TITLE=...") and the front cover ("COVER <size> <hash>").
std::vector<std::string> commonItems (const std::string& path);
} // namespace rendertest
