#pragma once
#include <cstdint>
#include <optional>

namespace kd {

// How the window starts, filled from the command line by the program.
struct WindowSettings {
    std::optional<std::uint64_t> seed;  // none: a fresh seed
    int speed = 1;                      // 1, 2, 4 or 8 times real time
    bool mute = false;
};

// Opens the main window and runs until it closes; returns the exit status.
int runWindow(int argc, char** argv, const WindowSettings& settings);

}  // namespace kd
