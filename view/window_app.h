#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kd {

// How the window starts, filled from the command line by the program.
struct WindowSettings {
    std::optional<std::uint64_t> seed;  // none: a fresh seed
    int speed = 1;                      // 1, 2, 4 or 8 times real time
    bool mute = false;
    // Opens already there: Start pressed, the clock at that game's start.
    std::optional<std::int64_t> fromGame;
    std::optional<std::string> fromEvent;  // a kind of game (kd --record --event's)
    std::int64_t nth = 1;
};

// Opens the main window and runs until it closes; returns the exit status.
int runWindow(int argc, char** argv, const WindowSettings& settings);

}  // namespace kd
