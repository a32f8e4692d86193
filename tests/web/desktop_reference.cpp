// What the browser tests compare the page with, from the desktop build;
// every machine is a kd::Session's:
//   desktop_reference voices SEED GAMES FILE=MS...
//       the voices' decisions over a seeded run, one "ms start|fade file" a
//       line, for a performer that knows each file's length (FILE=MS; an
//       unnamed file is not known yet)
//   desktop_reference grab SEED DIR MS...
//       the desktop window's offscreen grab at each virtual ms (Start clicked
//       at 0, the clock run exactly), as DIR/grab-SEED-MS.png
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sim/seed.h"
#include "sim/session.h"
#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "view/main_window.h"

namespace {

class PrintedPerformer final : public kd::CuePerformer {
public:
    std::map<std::string, std::int64_t, std::less<>> lengths;
    void start(std::string_view f, std::int64_t at) override { print("start", f, at); }
    void fade(std::string_view f, std::int64_t at) override { print("fade", f, at); }
    std::int64_t lengthMs(std::string_view f) const override {
        const auto it = lengths.find(f);
        return it == lengths.end() ? kd::kUnknownLength : it->second;
    }

private:
    static void print(std::string_view op, std::string_view f, std::int64_t at) {
        std::cout << at << ' ' << op << ' ' << f << '\n';
    }
};

// The grabs hand nothing to the desktop.
struct NoDesktop final : kd::Desktop {
    bool open(const std::string&, const std::string&) override { return false; }
    std::string programFolder() override { return "/"; }
};

int voices(int argc, char** argv, std::uint64_t seed, std::int64_t games) {
    PrintedPerformer performer;
    for (int i = 4; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto eq = arg.find('=');
        if (eq == std::string_view::npos) return 2;
        performer.lengths[std::string(arg.substr(0, eq))] = std::atoll(argv[i] + eq + 1);
    }
    kd::Session session(seed);
    session.setPerformer(&performer);
    session.clickStart();
    return session.runGames(games).stalled ? 3 : 0;
}

int grab(int argc, char** argv, std::uint64_t seed, const std::string& dir) {
    QApplication app(argc, argv);
    kd::Session session(seed);
    NoDesktop desktop;
    kd::Shell shell(desktop);
    kd::view::MainWindow window(session, shell);
    window.driver().setPaused(true);
    session.clickStart();
    for (int i = 4; i < argc; ++i) {
        const kd::Millis t = std::atoll(argv[i]);
        session.runUntil(t);
        const QImage img = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::string file = dir + "/grab-" + std::to_string(seed) + "-" + argv[i] + ".png";
        if (!img.save(QString::fromStdString(file))) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    const auto seed = argc > 2 ? kd::parseSeed(argv[2]) : std::nullopt;
    if (mode == "voices" && argc >= 4 && seed) return voices(argc, argv, *seed, std::atoll(argv[3]));
    if (mode == "grab" && argc >= 4 && seed) return grab(argc, argv, *seed, argv[3]);
    std::cerr << "usage: desktop_reference voices SEED GAMES FILE=MS... | grab SEED DIR MS...\n";
    return 2;
}
