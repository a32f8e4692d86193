/*
 * Finds and reads cue files, and works out the folders to search. findCueFile and readCueFile both
 * go through openCue, so a path passes the same test when it is found and again when it is read.
 * The finder closes its descriptor and returns only the path; the reader opens that path anew.
 */
#include "host/sound/cue_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kd {
namespace {

// Nothing sends findCueFile on to the next folder, while NotASound ends its search empty-handed.
enum class Opened { Nothing, NotASound, Sound };

// Opens `path` without blocking: Sound with `fd` left open for a regular file
// of a sound's size; NotASound (closed) for anything else under that name.
Opened openCue(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Opened::Nothing;
    // Asks about the descriptor, not the path, so the file judged is the one opened.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxCueFileBytes) {
        ::close(fd);
        fd = -1;
        return Opened::NotASound;
    }
    return Opened::Sound;
}

}  // namespace

std::optional<std::string> findCueFile(std::string_view file, const std::vector<std::string>& dataFolders) {
    std::vector<std::string> paths{std::string(file)};
    for (const std::string& folder : dataFolders) paths.push_back(folder + "/" + std::string(file));
    for (const std::string& path : paths) {
        int fd = -1;
        switch (openCue(path, fd)) {
            case Opened::Nothing: continue;
            case Opened::NotASound: return std::nullopt;
            case Opened::Sound: ::close(fd); return path;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<unsigned char>> readCueFile(const std::string& path) {
    int fd = -1;
    if (openCue(path, fd) != Opened::Sound) return std::nullopt;
    struct stat st {};
    fstat(fd, &st);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // read may return fewer bytes than asked, so each pass continues at got. End of file or an
    // error stops the loop, and what was read so far is kept.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> dataFoldersOf(const std::string& programFolder) {
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::vector<std::string> folders{folder};
    // <prefix>/bin/kd or <prefix>/lib/kd/kd -> <prefix>/share/kd
    for (std::string_view tail : {std::string_view("/bin"), std::string_view("/lib/kd")}) {
        // The folder must be longer than the tail, so the prefix is never empty: "/usr/bin" adds
        // "/usr/share/kd", "/bin" adds nothing.
        if (folder.size() > tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0) {
            folders.push_back(folder.substr(0, folder.size() - tail.size()) + "/share/kd");
        }
    }
    return folders;
}

std::vector<std::string> programDataFolders() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return dataFoldersOf(exe.parent_path().string());
}

}  // namespace kd
