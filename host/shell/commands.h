#pragma once
// Window commands that hand a document to the desktop.
#include <string>

#include "ui/model.h"

namespace kd {
// Command1: opens the homepage.
void clickCommand1();
// oyomi: opens the read-me beside the program (path kept in Text1).
void clickOyomi(Window& w);
}  // namespace kd
