/*
 * Redraws one terminal line from the count of frames done and the wall time since construction,
 * and writes nothing if the output isn't a terminal.
 */
#include "record/progress.h"

#include <unistd.h>

#include <string>

namespace kd::record {

Progress::Progress(std::int64_t frames, int fps, std::FILE* out)
    : frames_(frames), fps_(fps), out_(out), tty_(isatty(fileno(out)) != 0), start_(std::chrono::steady_clock::now()) {}

void Progress::update(std::int64_t done) {
    if (!tty_) return;
    const auto now = std::chrono::steady_clock::now();
    // The last frame gets past this limit, so the bar ends full.
    if (done < frames_ && now - last_ < std::chrono::milliseconds(100)) return;  // ten redraws a second
    last_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    const double clip = double(done) / fps_;
    const double speed = wall > 0 ? clip / wall : 0;
    constexpr int kWidth = 30;
    // Rounds down: 150 of 600 frames fill 7 of 30 places.
    const int filled = frames_ > 0 ? int(kWidth * done / frames_) : kWidth;
    std::string bar(std::size_t(filled), '#');
    bar.append(std::size_t(kWidth - filled), '-');
    // 450 frames left at 60 fps are 7.5 s of clip; at 3x speed that is 2.5 s, shown as 3.
    const long left = speed > 0 ? long(double(frames_ - done) / fps_ / speed + 0.5) : 0;
    std::fprintf(out_, "\rkd: recording [%s] %lld/%lld frames, %.1fx real time, %ld:%02ld left ", bar.c_str(),
                 static_cast<long long>(done), static_cast<long long>(frames_), speed, left / 60, left % 60);
    std::fflush(out_);
}

void Progress::end() {
    if (!tty_) return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
}

}  // namespace kd::record
