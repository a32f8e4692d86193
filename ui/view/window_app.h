#pragma once
#include "app/options.h"

namespace kd {
// Opens the main window and runs until it closes; returns the exit status.
int runWindow(int argc, char** argv, const Options& options);
}
