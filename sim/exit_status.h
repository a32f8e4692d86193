#pragma once
// The program's exit statuses, one list for every part that ends kd: the
// command line, the simulator, studies, clips and the window.
namespace kd {

enum ExitStatus : int {
    kExitOk = 0,
    kExitNoDisplay = 1,     // the window could not start, or its display went away
    kExitUsage = 2,         // refused before the run: bad arguments, or an output that cannot be written
    kExitStalled = 3,       // the machine stopped making progress
    kExitWriteFailed = 4,   // an output failed while being written; no file was replaced
    kExitNoResources = 5,   // out of memory or threads mid-run; no file was replaced
    kExitHangUp = 129,      // SIGHUP (a closed terminal): 128 + the signal, as a shell shows it
    kExitInterrupted = 130, // SIGINT (Ctrl-C)
    kExitBrokenPipe = 141,  // the reader of a pipe went away (kd ends quietly, as by SIGPIPE)
    kExitTerminated = 143,  // SIGTERM
};

// The status a run stopped by `signal` ends with.
constexpr int exitForSignal(int signal) { return 128 + signal; }

}  // namespace kd
