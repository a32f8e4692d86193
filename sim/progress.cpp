/*
 * Draws a progress line over itself on a stream and wipes it afterwards. update() decides from the
 * clock whether to redraw, line() lays out the text from its arguments alone, and end() writes
 * only if something is shown, so calling it again costs nothing.
 */
#include "sim/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kd {

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds to the nearest second before splitting: 75 gives "1:15", 3599.6 gives "1:00:00".
std::string minutes(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}
}  // namespace

// start_ is read through clock_, so clock_ must stay declared before it.
Progress::Progress(std::ostream& out, Settings s, bool enabled, Clock clock)
    : out_(out), s_(std::move(s)), enabled_(enabled), clock_(clock ? std::move(clock) : Clock(steadySeconds)),
      start_(clock_()) {}

Progress::~Progress() { end(); }

std::string Progress::line(const Settings& s, std::int64_t done, double elapsed) {
    std::string tail = " " + std::to_string(done) + "/" + std::to_string(s.total) + " " + s.unit;
    if (s.unitSeconds > 0 && elapsed > 0) {
        char speed[32];
        std::snprintf(speed, sizeof speed, " %.1fx", double(done) * s.unitSeconds / elapsed);
        tail += speed;
    }
    tail += " " + minutes(elapsed) + " elapsed";
    // Assumes the pace so far holds: 30 of 120 units in 10 s leaves 10 * 90 / 30 = 30 s. At 0 done
    // there is no pace to divide by.
    if (done > 0 && done < s.total) tail += ", " + minutes(elapsed * double(s.total - done) / double(done)) + " left";
    const std::string head = "kd: " + s.what + " [";
    // The bar takes what the words leave, up to 30 cells; the line stops
    // short of the last column, where a terminal would wrap.
    const int room = std::max(0, s.columns - 1);
    const int cells = std::clamp(room - int(head.size() + 1 + tail.size()), 0, 30);
    // Multiplied before dividing, as whole numbers: 19 cells at 50 of 100 fill 9. Counts past the
    // total fill the bar and no more.
    const int filled = s.total > 0 ? int(std::int64_t(cells) * std::min(done, s.total) / s.total) : cells;
    std::string l = head + std::string(std::size_t(filled), '#') + std::string(std::size_t(cells - filled), '-') + "]" + tail;
    if (int(l.size()) > room) l.resize(std::size_t(room));
    return l;
}

void Progress::update(std::int64_t done) {
    if (!enabled_) return;
    const double now = clock_();
    if (now - start_ < s_.delaySeconds) return;
    // The last update skips the throttle, so the finished count is drawn; last_ is -1 until the
    // first drawing.
    if (done < s_.total && last_ >= 0 && now - last_ < 0.1) return;  // ten redraws a second
    last_ = now;
    // Clearing to the end of the line: a shorter line leaves nothing of the longer one.
    out_ << '\r' << line(s_, done, now - start_) << "\033[K" << std::flush;
    shown_ = true;
}

void Progress::end() {
    if (!shown_) return;
    out_ << "\r\033[K" << std::flush;
    shown_ = false;
}

int Progress::terminalColumns(int fd) {
    winsize w{};
    if (ioctl(fd, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
    return 80;
}

}  // namespace kd
