/*
 * Makes sure end signals don't leave temporary files behind, and turns them into either an
 * immediate end or a request to stop. The handler shares its state with ordinary code through
 * lock-free atomics, sig_atomic_t values and fixed buffers. A temporary goes through
 * holdTemporary, temporaryName, markTemporaryLive and releaseTemporary in that order, and the
 * handler unlinks the slots that are live.
 */
#include "sim/signals.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "sim/exit_status.h"

namespace kd::sig {

namespace {

// A closed terminal (SIGHUP) ends kd as Ctrl-C and kill do, and cleans up the same.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// What the handler may touch: fixed-size static storage only.
constexpr int kSlots = 16;
char tempNames[kSlots][PATH_MAX + 1];
volatile std::sig_atomic_t tempLive[kSlots];

enum Mode : int { kEndAtOnce, kStop, kStopOnly };
volatile std::sig_atomic_t mode = kEndAtOnce;
volatile std::sig_atomic_t wakeFd = -1;
std::atomic<int> stopBy{0};
std::atomic<bool> stopping{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "set from a signal handler");

// Which signals were ignored when kd first looked, before it changed any.
volatile std::sig_atomic_t ignored[65];
bool looked = false;

// Must run before a handler is installed, since SIG_IGN could no longer be seen afterwards; the
// null new action makes sigaction only read.
void lookOnce() {
    if (looked) return;
    looked = true;
    for (const int sig : kWatched) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        ignored[sig] = now.sa_handler == SIG_IGN;
    }
}

void onEndSignal(int sig) {
    const int saved = errno;
    if (mode != kEndAtOnce) {
        int none = 0;
        // Only 0 is replaced: after SIGINT (2), then SIGTERM (15), stopBy still holds 2. It is
        // stored before stopping, so code that sees the flag also finds its signal.
        const bool first = stopBy.compare_exchange_strong(none, sig);
        stopping = true;
        if (first || mode == kStopOnly) {
            if (wakeFd >= 0) {
                const char byte = 1;
                [[maybe_unused]] const ssize_t n = ::write(wakeFd, &byte, 1);
            }
            errno = saved;
            return;
        }
    }
    endBy(sig);
}

void onBrokenPipe(int) {}

void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    lookOnce();
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    // While the handler runs for one end signal the others are blocked, so they can't cut into the
    // removal of temporaries.
    for (const int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESTART;
    for (const int sig : kEndSignals)
        if (!ignored[sig]) sigaction(sig, &sa, nullptr);
    struct sigaction pipe {};
    pipe.sa_handler = onBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    if (!ignored[SIGPIPE]) sigaction(SIGPIPE, &pipe, nullptr);
}

}  // namespace

void watch() { install(); }

void askToStop(bool secondEndsAtOnce, int fd) {
    // The descriptor goes in before the mode, so a handler already installed never sees the new
    // mode with the old pipe.
    wakeFd = fd;
    mode = secondEndsAtOnce ? kStop : kStopOnly;
    install();
}

bool stopRequested() { return stopping.load(); }
int stopSignal() { return stopBy.load(); }
const std::atomic<bool>& stopFlag() { return stopping; }
void clearStop() {
    stopBy = 0;
    stopping = false;
}

bool ignoredAtStart(int sig) {
    lookOnce();
    return sig >= 0 && sig < 65 && ignored[sig];
}

void removeTemporaries() {
    for (int i = 0; i < kSlots; ++i)
        if (tempLive[i]) ::unlink(tempNames[i]);
}

void endBy(int sig) {
    removeTemporaries();
    static const char msg[] = "kd: interrupted\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, msg, sizeof msg - 1);
    // Ends with the signal's own status (130 for SIGINT, 143 for SIGTERM in a shell).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs, and raise() would leave it pending; _exit() is
    // reached only if raise() returns.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    _exit(exitForSignal(sig));
}

int endByBrokenPipe() {
    if (!ignoredAtStart(SIGPIPE)) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return kExitBrokenPipe;
}

// The slot isn't taken until markTemporaryLive() sets it: a second call before that returns the
// same slot and overwrites the name. PATH_MAX characters and the terminating null just fit the
// buffer.
int holdTemporary(const std::string& name) {
    if (name.size() > PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (tempLive[i]) continue;
        std::memcpy(tempNames[i], name.c_str(), name.size() + 1);
        return i;
    }
    return -1;
}

char* temporaryName(int slot) { return tempNames[slot]; }
void markTemporaryLive(int slot) { tempLive[slot] = 1; }
void releaseTemporary(int slot) { tempLive[slot] = 0; }

Held::Held() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kEndSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
}

// Restores the earlier mask rather than unblocking, so nested holds keep the signals blocked until
// the outermost one goes.
Held::~Held() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace kd::sig
