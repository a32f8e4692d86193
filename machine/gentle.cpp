/*
 * Holds title labels lit in gentle mode while Ttai2 is enabled, and otherwise passes on the window
 * model's colour.
 */
#include "machine/gentle.h"

namespace kd {

bool titleFlashing(const Machine& m) { return m.timers().enabled(Stage::Ttai2); }

Color shownTitleColor(const Machine& m, std::size_t k, bool gentle) {
    if (gentle && titleFlashing(m)) return kTitleLit;
    return m.window().Tai[k].color;
}

}  // namespace kd
