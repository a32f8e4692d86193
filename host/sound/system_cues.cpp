#include "host/sound/system_cues.h"

#include "host/sound/cue_files.h"
#include "host/sound/sdl_cues.h"

namespace kd {
std::unique_ptr<SystemCues> makeSystemCues() {
    // No /proc: the current folder, always searched first, is all there is.
    return std::make_unique<SdlCues>(programDataFolders());
}
}  // namespace kd
