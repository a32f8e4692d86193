// kd: the window, or with --simulate the same machine headless, or with
// --record a clip of it (made by kd-record, which this runs).
#include <atomic>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "app/exact.h"
#include "app/options.h"
#include "sim/atomic_file.h"
#include "app/plot.h"
#include "app/simulate.h"
#include "app/study.h"
#include "view/lifecycle.h"
#include "view/window_app.h"

namespace {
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

// Ctrl-C during a study: the runs stop and what finished is written; a second
// one ends the program at once.
std::atomic<bool> studyStop{false};
extern "C" void stopStudy(int sig) {
    if (studyStop.exchange(true)) kd::endByInterrupt(sig);
}

int main(int argc, char** argv) {
    const bool stdoutOpen = standardStreamsOpen();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kd::ParseResult parsed = kd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "kd: " << parsed.error << "; see kd --help\n";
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
    if (parsed.options.exact) {
        auto plot = [&](const kd::ExactDay& d, std::ostream& out) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            kd::view::quietRuntimeDirNotice();
            int qtArgc = 1;
            QGuiApplication app(qtArgc, argv);
            return kd::writeExactPlot(d, out);
        };
        kd::FdBuf outBuf(STDOUT_FILENO);
        if (!stdoutOpen) outBuf.fail(EBADF);
        std::ostream out(&outBuf);
        // Ctrl-C ends it at once through the output layer's handler: a law
        // half worked out is worth nothing.
        const std::atomic<bool> never{false};
        const int status = kd::exact(parsed.options, out, std::cerr, plot, never);
        if (status == kd::kExitBrokenPipe) {
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
        }
        return status;
    }
    if (parsed.options.simulate && parsed.options.runs) {
        static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
        auto plot = [&](const kd::StudyPlotData& d, std::ostream& out) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            kd::view::quietRuntimeDirNotice();
            int qtArgc = 1;
            QGuiApplication app(qtArgc, argv);
            return kd::writeStudyPlot(d, out);
        };
        // Taken over from the output layer's handler once the files are open:
        // an interrupted study still writes the runs that finished.
        auto armStop = [] {
            struct sigaction sa {};
            sa.sa_handler = stopStudy;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, nullptr);
        };
        kd::FdBuf outBuf(STDOUT_FILENO);
        if (!stdoutOpen) outBuf.fail(EBADF);
        std::ostream out(&outBuf);
        const int status =
            kd::study(parsed.options, out, std::cerr, plot, studyStop, armStop, isatty(STDERR_FILENO) == 1);
        if (status == kd::kExitBrokenPipe) {
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
        }
        return status;
    }
    if (parsed.options.simulate) {
        // Plots never need a display, whatever the environment names; the
        // toolkit sees no arguments of ours.
        auto plot = [&](const kd::PlotData& d, std::ostream& out) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            kd::view::quietRuntimeDirNotice();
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
        // The clip maker is its own program beside this one: FFmpeg is
        // loaded only when a clip is made. It gets the same command line and
        // the same process (its status and signals are the command's).
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::string recorder = (ec ? std::filesystem::path(".") : self.parent_path()) / "kd-record";
        std::vector<char*> next(argv, argv + argc + 1);
        next[0] = const_cast<char*>(recorder.c_str());
        execv(recorder.c_str(), next.data());
        std::cerr << "kd: cannot start " << recorder << ": " << std::strerror(errno) << '\n';
        return kd::kExitUsage;
    }
    return kd::runWindow(argc, argv, kd::WindowSettings{o.seed, o.speed, o.mute, o.fromGame, o.fromEvent, o.record.nth});
}
