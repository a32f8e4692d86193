#include "host/shell/commands.h"

namespace kd {
// Placeholders until the desktop hand-off lands.
void clickCommand1() {}
void clickOyomi(Window&) {}
}  // namespace kd
