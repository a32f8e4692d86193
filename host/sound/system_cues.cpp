#include "host/sound/system_cues.h"

#include <filesystem>
#include <system_error>

#include "host/sound/sdl_cues.h"

namespace kd {
std::unique_ptr<SystemCues> makeSystemCues() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // No /proc: the current folder, always searched first, is all there is.
    return std::make_unique<SdlCues>(ec ? std::vector<std::string>{} : dataFoldersOf(exe.parent_path().string()));
}
}  // namespace kd
