// What the browser tests compare the page with, from the desktop build:
//   desktop_reference cues SEED GAMES
//       the cue schedule of a seeded run, one "ms play|close file" a line
//   desktop_reference grab SEED DIR MS...
//       the desktop window's offscreen grab at each virtual ms (Start clicked
//       at 0, the clock run exactly), as DIR/grab-SEED-MS.png
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "sim/run.h"
#include "machine/machine.h"
#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "view/main_window.h"

namespace {

class PrintedCues final : public kd::Cues {
public:
    const kd::Machine* machine = nullptr;
    void play(std::string_view f) override { print("play", f); }
    void close(std::string_view f) override { print("close", f); }

private:
    void print(std::string_view op, std::string_view f) {
        std::cout << machine->now() << ' ' << op << ' ' << f << '\n';
    }
};

// The grabs hand nothing to the desktop.
struct NoDesktop final : kd::Desktop {
    bool open(const std::string&, const std::string&) override { return false; }
    std::string programFolder() override { return "/"; }
};

int cues(std::uint64_t seed, std::int64_t games) {
    kd::Window w;
    kd::SeededRandom random(seed);
    PrintedCues c;
    kd::Machine m(w, random, c);
    c.machine = &m;
    m.clickStart();
    return kd::runGames(m, games).stalled ? 3 : 0;
}

int grab(int argc, char** argv, std::uint64_t seed, const std::string& dir) {
    QApplication app(argc, argv);
    kd::Window w;
    kd::SeededRandom random(seed);
    kd::SilentCues c;
    kd::Machine m(w, random, c);
    NoDesktop desktop;
    kd::Shell shell(desktop);
    kd::view::MainWindow window(m, shell);
    window.driver().setPaused(true);
    m.clickStart();
    for (int i = 4; i < argc; ++i) {
        const kd::Millis t = std::atoll(argv[i]);
        m.runUntil(t);
        const QImage img = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::string file = dir + "/grab-" + std::to_string(seed) + "-" + argv[i] + ".png";
        if (!img.save(QString::fromStdString(file))) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "cues" && argc == 4) return cues(std::strtoull(argv[2], nullptr, 10), std::atoll(argv[3]));
    if (mode == "grab" && argc >= 4) return grab(argc, argv, std::strtoull(argv[2], nullptr, 10), argv[3]);
    std::cerr << "usage: desktop_reference cues SEED GAMES | grab SEED DIR MS...\n";
    return 2;
}
