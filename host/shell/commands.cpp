/*
 * Turns two window commands into documents handed to the Desktop that Shell holds by reference.
 * The homepage goes straight to open() as a percent-encoded file: address, while the read-me goes
 * through ShellEx, which chooses the working folder. Both build their path from the desktop's
 * programFolder().
 */
#include "host/shell/commands.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kd {

std::string homepageAddress(const std::string& programFolder, const std::function<bool(const std::string&)>& exists) {
    auto at = [&](std::string_view relative) {
        return (std::filesystem::path(programFolder) / std::filesystem::path(std::string(relative))).lexically_normal().string();
    };
    std::string path = at(kHomepagePaths[0]);
    for (std::string_view relative : kHomepagePaths) {
        const std::string candidate = at(relative);
        std::error_code ec;
        // The error_code form makes a failed lookup count as absent instead of throwing, so the
        // next candidate is tried.
        if (exists ? exists(candidate) : std::filesystem::exists(candidate, ec)) {
            path = candidate;
            break;
        }
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Bytes are taken unsigned so that isalnum and the shift below get no negative value. Each is
    // escaped by itself: a space (0x20) becomes %20.
    for (const unsigned char c : path) {
        const bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

void Shell::clickCommand1() {
    desktop_.open(homepageAddress(desktop_.programFolder()), {});
}

std::string Shell::clickOyomi() {
    std::string path = fMyPath() + std::string(kReadmeName);
    ShellEx(path);
    return path;
}

bool Shell::ShellEx(const std::string& FileName) {
    // Some environments export a Windows path here ("C:\\Windows"); a folder
    // that does not exist would keep the handler from starting at all.
    const char* dir = std::getenv(kWorkDirVariable);
    std::error_code ec;
    const bool folder = dir && *dir && std::filesystem::is_directory(dir, ec);
    return desktop_.open(FileName, folder ? dir : "");
}

const std::string& Shell::fMyPath() {
    // Empty means not looked up yet; the stored path ends in "/", so it cannot be empty again.
    if (sMyPath_.empty()) {
        sMyPath_ = desktop_.programFolder();
        if (sMyPath_.empty() || sMyPath_.back() != '/') sMyPath_ += '/';
    }
    return sMyPath_;
}

}  // namespace kd
