// kd: the window, or with --simulate the same machine headless, or with
// --record a clip of it.
#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "app/options.h"
#include "app/outputs.h"
#include "app/plot.h"
#include "app/simulate.h"
#include "record/recorder.h"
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
// A standard stream that was closed must not be reused by the next file
// opened (a temporary output would become stdout, or take the error
// messages). It gets /dev/null; a closed stdout is remembered as failed.
bool standardStreamsOpen() {
    bool stdoutOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) stdoutOpen = false;
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    return stdoutOpen;
}
}  // namespace

int main(int argc, char** argv) {
    const bool stdoutOpen = standardStreamsOpen();
    ensureRuntimeDir();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kd::ParseResult parsed = kd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "kd: " << parsed.error << "; " << kd::usage() << '\n';
        return kd::kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << kd::helpText();
        std::cout.flush();
        if (!std::cout || !stdoutOpen) {
            std::cerr << "kd: cannot write the standard output\n";
            return kd::kExitWriteFailed;
        }
        return kd::kExitOk;
    }
    if (parsed.options.simulate) {
        // Plots never need a display, whatever the environment names; the
        // toolkit sees no arguments of ours.
        auto plot = [&](const kd::PlotData& d, std::ostream& out) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            int qtArgc = 1;
            QGuiApplication app(qtArgc, argv);
            return kd::writePlot(d, out);
        };
        kd::FdBuf outBuf(STDOUT_FILENO);
        if (!stdoutOpen) outBuf.fail(EBADF);
        std::ostream out(&outBuf);
        const int status = kd::simulate(parsed.options, out, std::cerr, plot);
        if (status == kd::kExitBrokenPipe) {
            // Ends as a program that wrote into a closed pipe does: quietly, by the signal.
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
        }
        return status;
    }
    const kd::Options& o = parsed.options;
    if (o.record.file) {
        const kd::Record& r = o.record;
        return kd::recordClip(argc, argv,
                              kd::ClipSettings{*r.file, *o.seed, r.games, r.event, r.nth, r.beforeMs, r.afterMs, r.fps,
                                               r.scale, o.mute});
    }
    return kd::runWindow(argc, argv, kd::WindowSettings{o.seed, o.speed, o.mute});
}
