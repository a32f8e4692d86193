/*
 * Makes a temporary file beside the target, then renames it over the target or unlinks it; a
 * non-empty temp_ means one is still owned, so discard and the destructor do nothing after a
 * commit.
 */
#include "record/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kd::record {

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string& target, std::string& error) {
    target_ = target;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "it is a folder";
            return false;
        }
        // A device (/dev/full, /dev/null...) would be replaced by the rename.
        if (!S_ISREG(st.st_mode)) {
            error = "it is not a regular file";
            return false;
        }
    }
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // For "clips/a.mp4" this is "clips/.a.mp4.XXXXXX", hidden; mkstemp replaces the X's in place
    // with a unique ending.
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp makes it private; the clip gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temp_ = name.data();
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

void OutputFile::discard() {
    if (temp_.empty()) return;
    unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace kd::record
