#include "host/sound/system_cues.h"

namespace kd {
// Placeholder until the audio layer lands: silent.
std::unique_ptr<Cues> makeSystemCues() { return std::make_unique<SilentCues>(); }
}  // namespace kd
