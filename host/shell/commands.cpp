#include "host/shell/commands.h"

#include <cstdlib>

namespace kd {

void Shell::clickCommand1() {
    desktop_.open(std::string(kHomepage), {});
}

std::string Shell::clickOyomi() {
    std::string path = fMyPath() + std::string(kReadmeName);
    ShellEx(path);
    return path;
}

bool Shell::ShellEx(const std::string& FileName) {
    const char* dir = std::getenv(kWorkDirVariable);
    return desktop_.open(FileName, dir ? dir : "");
}

const std::string& Shell::fMyPath() {
    if (sMyPath_.empty()) {
        sMyPath_ = desktop_.programFolder();
        if (sMyPath_.empty() || sMyPath_.back() != '/') sMyPath_ += '/';
    }
    return sMyPath_;
}

}  // namespace kd
