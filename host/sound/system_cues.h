#pragma once
// The sound cues the window plays through the system's audio.
#include <memory>

#include "machine/cues.h"

namespace kd {
std::unique_ptr<Cues> makeSystemCues();
}
