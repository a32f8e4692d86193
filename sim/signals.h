#pragma once
// The one way kd handles the signals that end a program (SIGINT, SIGTERM,
// SIGHUP) and SIGPIPE, in every mode. A signal that was ignored when kd
// started stays ignored (as under nohup, or in a script's background job):
// kd never installs a handler over SIG_IGN. The others have one handler
// that, by the mode armed, either
//   - ends kd at once: removes every temporary still registered here, says
//     "kd: interrupted" and ends by the signal itself (128 + its number), or
//   - asks the work to stop: sets a flag that the work looks at (a study
//     writes the runs that finished, a clip stops between frames) and writes
//     a byte to a wake-up pipe if one was given (the window's event loop);
//     when `secondEndsAtOnce`, a second signal ends at once.
// SIGPIPE gets a handler that does nothing (not SIG_IGN, which the programs
// kd starts would inherit): a write to a closed pipe fails with EPIPE, so the
// temporaries can be removed first, and kd then ends by SIGPIPE itself.
#include <atomic>
#include <csignal>
#include <string>

namespace kd::sig {

// Installs the handlers (once; idempotent) and keeps the mode armed: the
// end signals end kd at once unless askToStop() was called.
void watch();
// From now on they ask the work to stop (see above); a mode armed before
// the outputs are opened holds from their first temporary on.
void askToStop(bool secondEndsAtOnce, int wakeFd = -1);
// Set by the first end signal since askToStop; the signal that set it.
bool stopRequested();
int stopSignal();
const std::atomic<bool>& stopFlag();  // the same, for work that polls a flag
// For tests: forgets a request.
void clearStop();

// Whether `sig` was ignored before kd touched it (and so is left ignored).
bool ignoredAtStart(int sig);

// Removes the temporaries, says "kd: interrupted" and ends by `sig` (or
// returns 128 + sig if it cannot be raised). Safe in a signal handler.
[[noreturn]] void endBy(int sig);
// After a write into a closed pipe: ends quietly by SIGPIPE as a filter
// does, or returns 141 when SIGPIPE was ignored at start.
int endByBrokenPipe();

// Removes every registered temporary now (a fatal error is about to end kd).
void removeTemporaries();

// Temporaries that an end signal must remove: a slot holds a name in static
// storage for as long as its file exists. `-1` when all are taken or the
// name is too long.
int holdTemporary(const std::string& name);
char* temporaryName(int slot);       // for mkstemp to fill in
void markTemporaryLive(int slot);     // once the file exists
void releaseTemporary(int slot);      // once it was renamed or removed

// Holds the end signals while temporaries change hands.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t old_;
};

}  // namespace kd::sig
