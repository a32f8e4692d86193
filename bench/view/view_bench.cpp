// The window's costs, measured on a real X server (run it through run.sh):
// time from process start to the first painted frame, wake-ups and context
// switches while waiting for Start, then CPU, wake-ups, repaints and timer
// lateness over a stretch of games, and the peak resident memory.
//   view_bench [--seconds N] [--idle N] [--seed S] [--silent]
// --silent leaves the sound out, to tell its cost from the window's.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/shell/desktop.h"
#include "host/sound/system_cues.h"
#include "sim/session.h"
#include "machine/random.h"
#include "view/main_window.h"

namespace {

// utime + stime of this process, in seconds.
double cpuSeconds() {
    std::ifstream f("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    std::istringstream rest(s.substr(s.rfind(')') + 2));
    std::string field;
    std::vector<std::string> v;
    while (rest >> field) v.push_back(field);
    // Fields from 3 (state) on: utime is field 14, stime 15.
    const double ticks = double(std::stoull(v[14 - 3]) + std::stoull(v[15 - 3]));
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A line "Name:  value" of /proc/<path>/status, as a number.
long long statusValue(const std::string& path, const std::string& name) {
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);)
        if (line.rfind(name + ":", 0) == 0) return std::stoll(line.substr(name.size() + 1));
    return 0;
}

// Context switches of every thread of this process.
long long contextSwitches() {
    long long n = 0;
    for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string status = "/proc/self/task/" + t.toStdString() + "/status";
        n += statusValue(status, "voluntary_ctxt_switches") + statusValue(status, "nonvoluntary_ctxt_switches");
    }
    return n;
}

// Wall-clock ms since the process started: from $KD_BENCH_T0_NS (the
// script's clock just before exec) if given, else from /proc/self/stat.
double msSinceProcessStart() {
    if (const char* t0 = std::getenv("KD_BENCH_T0_NS")) {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        return double(now - std::stoll(t0)) / 1e6;
    }
    std::ifstream f("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    std::istringstream rest(s.substr(s.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) rest >> field;
    rest >> field;  // starttime, in clock ticks after boot
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    up >> uptime;
    return (uptime - double(std::stoull(field)) / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 60, idle = 5;
    std::uint64_t seed = 12;
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--silent") {
            silent = true;
            continue;
        }
        if (i + 1 >= argc) break;
        if (a == "--seconds") seconds = std::atoi(argv[++i]);
        else if (a == "--idle") idle = std::atoi(argv[++i]);
        else if (a == "--seed") seed = std::strtoull(argv[++i], nullptr, 10);
    }

    QApplication app(argc, argv);
    const double appMs = msSinceProcessStart();
    kd::Session session(seed);
    const std::unique_ptr<kd::SystemCues> cues = silent ? nullptr : kd::makeSystemCues();
    session.setPerformer(cues.get());
    const double cuesMs = msSinceProcessStart();
    kd::Window& model = session.window();
    kd::XdgDesktop desktop;
    kd::Shell shell(desktop);
    kd::view::MainWindow window(session, shell);
    session.setSoundClock(&window.driver().clock());
    const double windowMs = msSinceProcessStart();
    kd::view::Driver& driver = window.driver();

    std::vector<double> lateness;
    kd::Millis worstAt = 0;
    QObject::connect(&driver, &kd::view::Driver::woke, [&](kd::Millis due, kd::Millis woke) {
        if (lateness.empty() || double(woke - due) > *std::max_element(lateness.begin(), lateness.end())) worstAt = due;
        lateness.push_back(double(woke - due));
    });

    double firstPaintMs = -1;
    long long idleSwitches = 0;
    std::uint64_t idleWakeups = 0, idlePaints = 0;
    double cpu0 = 0, cpuIdle0 = 0;
    long long switches0 = 0;
    std::uint64_t wakeups0 = 0, paints0 = 0;

    // The first frame: the canvas's first paint event has run and been flushed.
    QTimer firstFrame;
    firstFrame.setInterval(0);
    QObject::connect(&firstFrame, &QTimer::timeout, [&] {
        if (window.canvas().paints() == 0) return;
        firstFrame.stop();
        firstPaintMs = msSinceProcessStart();
        // Waiting for Start: nothing of ours may wake the process once the
        // pictures are decoded.
        QTimer::singleShot(1000, [&] {  // after the pictures are decoded ahead of need
            cpuIdle0 = cpuSeconds();
            idleSwitches = contextSwitches();
            idleWakeups = driver.wakeups();
            idlePaints = window.canvas().paints();
            QTimer::singleShot(idle * 1000, [&] {
                idleSwitches = contextSwitches() - idleSwitches;
                idleWakeups = driver.wakeups() - idleWakeups;
                idlePaints = window.canvas().paints() - idlePaints;
                cpuIdle0 = cpuSeconds() - cpuIdle0;
                cpu0 = cpuSeconds();
                switches0 = contextSwitches();
                wakeups0 = driver.wakeups();
                paints0 = window.canvas().paints();
                window.startButton().click();
                QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
            });
        });
    });
    firstFrame.start();

    window.centre();
    window.show();
    app.exec();

    const double cpu = cpuSeconds() - cpu0;
    const long long switches = contextSwitches() - switches0;
    const std::uint64_t wakeups = driver.wakeups() - wakeups0;
    const std::uint64_t paints = window.canvas().paints() - paints0;
    std::printf("first paint after process start:   %.0f ms (application %.0f, sound %.0f, window and pictures %.0f)\n",
                firstPaintMs, appMs, cuesMs - appMs, windowMs - cuesMs);
    std::printf("waiting for Start (%d s):           %llu timer wake-ups, %llu repaints, %lld context switches, "
                "%.2f s CPU\n",
                idle, static_cast<unsigned long long>(idleWakeups), static_cast<unsigned long long>(idlePaints),
                idleSwitches, cpuIdle0);
    std::printf("games (%d s, seed %llu):             %.1f %% of one core (%.2f s CPU)\n", seconds,
                static_cast<unsigned long long>(seed), 100.0 * cpu / seconds, cpu);
    std::printf("  timer wake-ups:                   %.1f /s\n", double(wakeups) / seconds);
    std::printf("  repaints:                         %.1f /s\n", double(paints) / seconds);
    std::printf("  context switches:                 %.1f /s\n", double(switches) / seconds);
    std::printf("  lateness of wake-ups (ms):        p50 %.0f, p99 %.0f, max %.0f (tick due at %lld ms)\n",
                percentile(lateness, 0.5), percentile(lateness, 0.99),
                lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()),
                static_cast<long long>(worstAt));
    std::printf("  board after the run:              %s spins, %s reaches settled or missed\n",
                model.Date1[kd::row::TotalSpins].text.c_str(),
                std::to_string([&] {
                    int n = 0;
                    for (int r = kd::row::NormalHits; r <= kd::row::GroupMisses; ++r) n += std::stoi(model.Date1[r].text);
                    return n;
                }()).c_str());
    std::printf("peak resident memory (VmHWM):       %lld kB\n", statusValue("/proc/self/status", "VmHWM"));
    return 0;
}
