// kd: the window, or with --simulate the same machine headless.
#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/options.h"
#include "app/plot.h"
#include "app/simulate.h"
#include "view/window_app.h"

namespace {
// Qt warns on stderr when XDG_RUNTIME_DIR is unset (as under a bare X server
// or in CI) and then uses /tmp/runtime-<user>; give it that folder quietly.
void ensureRuntimeDir() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray dir = "/tmp/runtime-" + QByteArray::number(static_cast<qulonglong>(getuid()));
    if (mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return;
    struct stat st {};
    if (stat(dir.constData(), &st) == 0 && st.st_uid == getuid() && (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", dir);
}
}  // namespace

int main(int argc, char** argv) {
    ensureRuntimeDir();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kd::ParseResult parsed = kd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "kd: " << parsed.error << "; " << kd::usage() << '\n';
        return 2;
    }
    if (parsed.options.help) {
        std::cout << kd::usage() << '\n';
        return 0;
    }
    if (parsed.options.simulate) {
        // Plots are drawn without a display.
        auto plot = [&](const kd::PlotData& d, const std::string& file) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            return kd::writePlot(d, file);
        };
        return kd::simulate(parsed.options, std::cout, std::cerr, plot);
    }
    const kd::Options& o = parsed.options;
    return kd::runWindow(argc, argv, kd::WindowSettings{o.seed, o.speed, o.mute});
}
