#pragma once
// The machine's sound files decoded with FFmpeg into the mixer's format.
#include <map>
#include <string>
#include <vector>

#include "record/cue_mix.h"

namespace kd::record {

// Decodes one file (MP3 or anything FFmpeg reads); false, with the reason,
// when it cannot.
bool decodeSound(const std::string& path, Pcm& out, std::string& error);

// The machine's five files, found as the window finds them (the current
// folder, then `dataFolders`: host/sound/cue_files.h). Files missing or
// undecodable are left out (their cues are silent, as in the window) and
// named in `missing`.
std::map<std::string, Pcm> loadCueSounds(const std::vector<std::string>& dataFolders, std::vector<std::string>& missing);

}  // namespace kd::record
