// kd: the window, or with --simulate the same machine headless, or with
// --record a clip of it (made by kd-record, which this runs).
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/days.h"
#include "app/exact.h"
#include "app/options.h"
#include "app/plot.h"
#include "app/simulate.h"
#include "app/study.h"
#include "days/store.h"
#include "sim/atomic_file.h"
#include "sim/signals.h"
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

// A plot is painted by the toolkit without a display, whatever the
// environment names; the toolkit sees no arguments of ours.
template <class Data>
auto plotWriter(char** argv, bool (*write)(const Data&, std::ostream&)) {
    return [argv, write](const Data& d, std::ostream& out) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        kd::quietPlotMessages();
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        return write(d, out);
    };
}

// A headless report (--simulate, a study, --exact) on a checked stdout; a
// reader that went away ends kd as a program that wrote into a closed pipe
// does: quietly, by the signal. Out of memory or threads anywhere in it, the
// outputs are abandoned as the stack unwinds and kd says so in one line.
template <class Report>
int report(bool stdoutOpen, Report run) {
    kd::FdBuf outBuf(STDOUT_FILENO);
    if (!stdoutOpen) outBuf.fail(EBADF);
    std::ostream out(&outBuf);
    int status = kd::kExitOk;
    try {
        status = run(out);
    } catch (const std::bad_alloc&) {
        std::cerr << "kd: out of memory; no file was replaced\n";
        return kd::kExitNoResources;
    } catch (const std::system_error& e) {
        std::cerr << "kd: out of resources (" << e.what() << "); no file was replaced\n";
        return kd::kExitNoResources;
    }
    return status == kd::kExitBrokenPipe ? kd::sig::endByBrokenPipe() : status;
}

// --help and --version: the text, or status 4 and why not.
int printText(bool stdoutOpen, const std::string& text) {
    kd::FdBuf out(STDOUT_FILENO);
    if (!stdoutOpen) out.fail(EBADF);
    out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    if (out.flushAll()) return kd::kExitOk;
    if (out.error() == EPIPE) return kd::sig::endByBrokenPipe();
    std::cerr << "kd: cannot write the standard output: " << std::strerror(out.error()) << '\n';
    return kd::kExitWriteFailed;
}

// The clip maker is its own program beside this one: FFmpeg is loaded only
// when a clip is made. It gets the same command line and the same process
// (its status and signals are the command's).
int handOverToRecorder(int argc, char** argv) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string recorder = (ec ? std::filesystem::path(".") : self.parent_path()) / "kd-record";
    std::vector<char*> next(argv, argv + argc + 1);
    next[0] = const_cast<char*>(recorder.c_str());
    execv(recorder.c_str(), next.data());
    std::cerr << "kd: cannot start " << recorder << ": " << std::strerror(errno) << '\n';
    return kd::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const bool stdoutOpen = standardStreamsOpen();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kd::ParseResult parsed = kd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "kd: " << parsed.error << "; see kd --help\n";
        return kd::kExitUsage;
    }
    const kd::Options& o = parsed.options;
    if (o.help) return printText(stdoutOpen, kd::helpText());
    if (o.version) return printText(stdoutOpen, std::string(kd::version()) + "\n");
    if (o.days)
        return report(stdoutOpen, [&](std::ostream& out) {
            return kd::days(o, kd::DayStore::defaultPath(), std::cin, out, std::cerr);
        });
    if (o.exact)
        // Ctrl-C ends it at once, removing the temporaries: a law half worked
        // out is worth nothing.
        return report(stdoutOpen, [&](std::ostream& out) {
            const std::atomic<bool> never{false};
            return kd::exact(o, out, std::cerr, plotWriter(argv, &kd::writeExactPlot), never);
        });
    if (o.simulate && o.runs)
        // Once the files are open, a first Ctrl-C stops the runs and what
        // finished is written; a second one ends the program at once.
        return report(stdoutOpen, [&](std::ostream& out) {
            const int status = kd::study(o, out, std::cerr, plotWriter(argv, &kd::writeStudyPlot),
                                         kd::sig::stopFlag(), [] { kd::sig::askToStop(true); },
                                         isatty(STDERR_FILENO) == 1);
            // Cut short, it ends with the status of the signal that stopped it.
            const int by = kd::sig::stopSignal();
            return status == kd::kExitInterrupted && by != 0 ? kd::exitForSignal(by) : status;
        });
    if (o.simulate)
        return report(stdoutOpen, [&](std::ostream& out) {
            return kd::simulate(o, out, std::cerr, plotWriter(argv, &kd::writePlot));
        });
    if (o.record.file) return handOverToRecorder(argc, argv);
    return kd::runWindow(argc, argv, kd::WindowSettings{o.seed, o.speed, o.mute, o.fromGame, o.fromEvent, o.record.nth});
}
