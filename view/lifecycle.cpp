#include "view/lifecycle.h"

#include <QByteArray>
#include <QList>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QString>
#include <QtGlobal>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "sim/quote.h"
#include "sim/signals.h"

namespace kd::view {

namespace {

// Self-pipe: the signal handler only writes a byte; the event loop reads it.
int wakeFd[2] = {-1, -1};

void say(const QByteArray& line) {
    const QByteArray out = "kd: " + line + '\n';
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, out.constData(), std::size_t(out.size()));
}

// The toolkit reports a lost display connection with a warning and then
// calls exit(), which would run the static destructors under a live
// application; a display it cannot open ends in qFatal (abort, core). Both
// become one line and status 1 here, straight away.
bool runtimeDirNotice(const QString& message) {
    return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

QtMessageHandler previousHandler = nullptr;
QList<QByteArray> displaysTried;  // each display the toolkit could not connect to, and why

// A name from the environment as kd's messages show names: one line.
QByteArray quoted(const QByteArray& name) { return QByteArray::fromStdString(quote(name.toStdString())); }

QByteArray envOr(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QByteArray(fallback) : v;
}

// The last words: one line, then status 1. More than one thread can see the
// end at once (on Wayland the toolkit's event thread and the main thread both
// find the connection broken); the first says it, the others wait for the end.
[[noreturn]] void endWith(const QByteArray& line) {
    static std::mutex once;
    once.lock();  // never unlocked: the process ends below
    say(line);
    _exit(1);
}

// An X server that is busy with other clients coming and going may reset a
// connection made just after another client left: the display is there, the
// first try failed. The toolkit cannot connect a second time in one process,
// so the program starts itself again, the same way, for up to a second from
// the first try; the deadline travels in the environment.
constexpr int kStartUpMs = 500;
constexpr const char* kRetryUntil = "KD_DISPLAY_RETRY_UNTIL_NS";
constexpr long long kRetryForNs = 1'000'000'000;
constexpr long kRetryPauseNs = 30'000'000;
bool onlyX11Tried = true;

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void startAgainIfInTime() {
    const long long now = monotonicNs();
    const QByteArray set = qgetenv(kRetryUntil);
    const long long until = set.isEmpty() ? now + kRetryForNs : set.toLongLong();
    if (now + kRetryPauseNs >= until) return;
    std::string args;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) args.append(buf, n);
        std::fclose(f);
    }
    std::vector<char*> argv;
    for (std::size_t at = 0; at < args.size(); at = args.find('\0', at) + 1) argv.push_back(args.data() + at);
    if (argv.empty()) return;
    argv.push_back(nullptr);
    setenv(kRetryUntil, std::to_string(until).c_str(), 1);
    const timespec pause{0, kRetryPauseNs};
    nanosleep(&pause, nullptr);
    execv("/proc/self/exe", argv.data());
}

// The toolkit's complaints while the window is being made (a keymap that
// could not be read, atoms or monitors the server never answered) are what a
// display dying mid-start-up looks like from inside: they are held until
// start-up is over (or the program ends first), and dropped if it ends in
// kd's own line.
// Messages come from the toolkit's event thread too.
std::mutex heldLock;
bool startingUp = true;  // under heldLock
struct Held {
    QtMsgType type;
    QByteArray category;
    QString message;
};
std::vector<Held> held;  // under heldLock

// Xlib, which the X11 platform also opens the display with, prints its own
// "X connection … broken" and exits when the server goes before the toolkit
// has set its handler; set first, this one says kd's line instead.
int displayGone(void*) { endWith("the display went away"); }

// The X11 platform reads a reply it never got when the server dies while it
// connects (seen 20-40 ms into start-up: a crash inside the toolkit's
// connection set-up). While the application object is made, such a crash is
// that loss, and is said as one.
struct sigaction beforeSegv {}, beforeBus {};
void crashedStarting(int) { endWith("the display went away"); }

void catchXlibLoss() {
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    // Loaded only if present (as the X11 platform loads it): no link to X11.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (!x11) return;
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(displayGone);
}

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("connection broke"))) endWith("the display went away");
    // A platform that cannot connect says so and the next one is tried; the
    // fatal below names them all.
    if (message.startsWith(QLatin1String("could not connect to display"))) {
        const QByteArray name = message.mid(int(std::strlen("could not connect to display"))).trimmed().toLocal8Bit();
        displaysTried += name.isEmpty() ? QByteArray("X11 (DISPLAY is not set)") : "X11 display " + quoted(name);
        return;
    }
    if (message.startsWith(QLatin1String("Failed to create wl_display"))) {
        const QString why = message.section(QLatin1Char('('), 1).chopped(1);
        onlyX11Tried = false;
        displaysTried += "Wayland display " + quoted(envOr("WAYLAND_DISPLAY", "wayland-0")) + " (" +
                         (why.isEmpty() ? QByteArray("no compositor") : why.toLocal8Bit()) + ")";
        return;
    }
    if (runtimeDirNotice(message)) {
        // Normal in a session without logind (su, a bare X server, a
        // container); Qt then uses a folder of its own, and the sound
        // server's client library finds its socket by other means.
        return;
    }
    if (qstrcmp(context.category, "qt.qpa.plugin") == 0 && type != QtFatalMsg) {
        return;  // "could not load the plugin": followed by the fatal below when it matters
    }
    if (type != QtFatalMsg) {
        const std::lock_guard<std::mutex> lock(heldLock);
        if (startingUp) {
            held.push_back({type, context.category, message});
            return;
        }
    }
    if (type == QtFatalMsg) {
        if (!displaysTried.isEmpty() && onlyX11Tried) startAgainIfInTime();  // returns when out of time
        if (!displaysTried.isEmpty()) endWith("cannot open the display: tried " + displaysTried.join(", "));
        endWith("cannot start the window: " + message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit());
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

QtMessageHandler beforeQuiet = nullptr;
void dropRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (runtimeDirNotice(message)) return;
    if (beforeQuiet) beforeQuiet(type, context, message);
}

bool isSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

bool prepareLifecycle() {
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        say("no display to open the window on (DISPLAY is not set)");
        return false;
    }
    previousHandler = qInstallMessageHandler(filterMessages);
    if (isSet("DISPLAY")) catchXlibLoss();

    if (wakeFd[0] < 0 && pipe2(wakeFd, O_CLOEXEC | O_NONBLOCK) != 0) return true;  // signals keep their defaults
    // SIGINT, SIGTERM and SIGHUP close the window as End does, each time
    // one comes (unless ignored at start); a write to a display that has
    // gone away fails with EPIPE, which the toolkit then reports.
    sig::askToStop(false, wakeFd[1]);
    return true;
}

void guardStartUp(bool on) {
    if (on) {
        struct sigaction sa {};
        sa.sa_handler = crashedStarting;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGSEGV, &sa, &beforeSegv);
        sigaction(SIGBUS, &sa, &beforeBus);
    } else {
        sigaction(SIGSEGV, &beforeSegv, nullptr);
        sigaction(SIGBUS, &beforeBus, nullptr);
    }
}

void quietRuntimeDirNotice() { beforeQuiet = qInstallMessageHandler(dropRuntimeDirNotice); }

void watchSignals(QCoreApplication& app) {
    // Connected: what the program starts (xdg-open) need not know of tries.
    qunsetenv(kRetryUntil);
    // Start-up is over once the window has stood a moment: what the platform
    // said meanwhile is said now, as it would have been.
    const auto sayHeld = [] {
        std::vector<Held> said;
        {
            const std::lock_guard<std::mutex> lock(heldLock);
            if (!startingUp) return;
            startingUp = false;
            said.swap(held);
        }
        for (const Held& h : said) {
            const QMessageLogContext context(nullptr, 0, nullptr, h.category.isNull() ? nullptr : h.category.constData());
            filterMessages(h.type, context, h.message);
        }
    };
    QTimer::singleShot(kStartUpMs, &app, sayHeld);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, sayHeld);
    if (wakeFd[0] < 0) return;
    auto* notifier = new QSocketNotifier(wakeFd[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buf[16];
        while (read(wakeFd[0], buf, sizeof buf) > 0) {
        }
        // As End does: the event loop returns 0 and the program unwinds.
        QCoreApplication::exit(0);
    });
}

}  // namespace kd::view
