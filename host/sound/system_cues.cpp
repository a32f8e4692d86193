#include "host/sound/system_cues.h"

#include "host/sound/sdl_cues.h"

namespace kd {
std::unique_ptr<SystemCues> makeSystemCues() { return std::make_unique<SdlCues>(); }
}  // namespace kd
