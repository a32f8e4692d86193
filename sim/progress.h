#pragma once
// One progress bar for long runs on a terminal (clips, studies): drawn in
// place on one line that never reaches the last column (an 80-column
// terminal never wraps it), with the time taken and the time left; erased at
// the end, so nothing of it stays on the screen.
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace kd {

class Progress {
public:
    using Clock = std::function<double()>;  // seconds, rising

    struct Settings {
        std::string what;          // "recording", "study"
        std::string unit;          // "frames", "runs"
        std::int64_t total = 0;
        double unitSeconds = 0;    // > 0: one unit is this long (a frame), and the speed is shown against real time
        double delaySeconds = 1;   // nothing is drawn for a run shorter than this
        int columns = 80;          // the terminal's width
    };

    // `enabled`: the stream is a terminal. `clock` stands in for the steady
    // clock in tests.
    Progress(std::ostream& out, Settings s, bool enabled, Clock clock = {});
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(std::int64_t done);
    // Erases the bar (once); the destructor does it too.
    void end();

    // The line for `done` units after `elapsed` seconds, without the leading
    // carriage return; never longer than `columns` - 1.
    static std::string line(const Settings& s, std::int64_t done, double elapsed);

    // The width of the terminal on `fd`, or 80.
    static int terminalColumns(int fd);

private:
    std::ostream& out_;
    Settings s_;
    bool enabled_;
    Clock clock_;
    double start_;
    double last_ = -1;
    bool shown_ = false;
};

}  // namespace kd
