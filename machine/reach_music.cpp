// Reach music: kept going once a second while the middle reel moves, closed at
// the first tick after it stops.
#include "machine/machine.h"

namespace kd {

void Machine::rimu() {
    if (!t_.enabled(Stage::Timer2)) {
        CloseCue(kReachMusic);
        t_.disable(Stage::rimu);
        return;
    }
    PlayCue(kReachMusic);
}

}  // namespace kd
