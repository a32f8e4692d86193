#pragma once
// The render's progress bar on a terminal: frames done, speed as a multiple
// of real time, time left. Silent when stderr is not a terminal.
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace kd::record {

class Progress {
public:
    Progress(std::int64_t frames, int fps, std::FILE* out);
    void update(std::int64_t done);
    // Clears the bar.
    void end();
    bool shown() const { return tty_; }

private:
    std::int64_t frames_;
    int fps_;
    std::FILE* out_;
    bool tty_;
    std::chrono::steady_clock::time_point start_, last_{};
};

}  // namespace kd::record
