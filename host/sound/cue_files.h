#pragma once
// Where a cue's sound file is found, one rule for the window and for clips:
// the name in the current folder first, then in each data folder. The first
// place where the name opens decides. A regular file of a sound's size is
// the cue's file; anything else there (a FIFO, a folder, a device, an empty
// or oversized file) leaves the cue silent rather than sounding another
// folder's file. Names are opened without blocking, so a FIFO under a cue's
// name cannot hang the lookup.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

// A cue is seconds long (the longest file here is 129 kB); a much larger file
// would decode into hundreds of MB of samples.
inline constexpr long long kMaxCueFileBytes = 4 << 20;

// The path of cue `file`'s sound, or nothing when the cue is silent.
std::optional<std::string> findCueFile(std::string_view file, const std::vector<std::string>& dataFolders);

// The bytes of the file at `path`, read with the same checks (it may have
// changed since it was found); nothing when it is not a sound file now.
std::optional<std::vector<unsigned char>> readCueFile(const std::string& path);

// The folders beside a program file where its data may be installed: the
// program's own folder (a build tree) and <prefix>/share/kd for a program in
// <prefix>/bin or <prefix>/lib/kd.
std::vector<std::string> dataFoldersOf(const std::string& programFolder);
// Those of the running program; none where /proc does not say where it is.
std::vector<std::string> programDataFolders();

}  // namespace kd
