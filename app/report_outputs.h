#pragma once
// The outputs of one report (--simulate, a study, --exact): stdout and the
// files its options name, replaced all or nothing, and the one way the
// program says what went wrong with them.
#include <optional>
#include <ostream>
#include <string>

#include "sim/atomic_file.h"
#include "sim/exit_status.h"

namespace kd {

class ReportOutputs {
public:
    ReportOutputs(std::ostream& out, std::ostream& err) : err_(err) {
        set_.addStdout(dynamic_cast<FdBuf*>(out.rdbuf()));
        set_.setNotice([&err](const std::string& line) { err << "kd: " << line << std::endl; });
    }

    // Refuses --plot where no plot writer was built in; false after saying so.
    static bool plotAvailable(bool wanted, bool available, std::ostream& err) {
        if (!wanted || available) return true;
        err << "kd: --plot is not available here; see kd --help\n";
        return false;
    }

    // The stream for an output option, or nullptr when the option was not given.
    std::ostream* add(const char* option, const std::optional<std::string>& path) {
        return path ? &set_.add(option, *path) : nullptr;
    }

    // Opens every file (creating nothing visible yet); false after saying why.
    bool open() {
        if (set_.open()) return true;
        err_ << "kd: " << set_.error() << '\n';
        return false;
    }
    // The status after open() failed: a closed or failed stdout is an output
    // that could not be written (4), any other output is refused (2).
    int refused() const { return set_.stdoutFailed() ? kExitWriteFailed : kExitUsage; }

    // A write failed: nothing is replaced; returns the exit status to end with
    // (a closed pipe ends quietly, as a filter's reader expects).
    int writeFailed() {
        set_.abandon();
        if (set_.brokenPipe()) return kExitBrokenPipe;
        err_ << "kd: " << set_.error() << '\n';
        return kExitWriteFailed;
    }

    // The plot writer failed: nothing is replaced.
    int plotFailed() {
        set_.abandon();
        err_ << "kd: --plot: the plot could not be drawn" << (plotFailure().empty() ? "" : ": " + plotFailure())
             << '\n';
        return kExitWriteFailed;
    }

    // Why the last plot could not be drawn, as the plot writer says it ("" when it did not).
    static std::string& plotFailure() {
        static std::string why;
        return why;
    }

    // Ends with nothing replaced (an interrupted or refused report).
    void abandon() { set_.abandon(); }
    // Whether a write has failed so far (a long report checks as it goes).
    bool failed() const { return set_.failed(); }

    // After the files, before stdout is written: false once one failed.
    bool finishFiles() { return set_.finishFiles(); }

    // Once stdout is written: checks it and replaces every file; the exit
    // status `ok` or a failure's.
    int commit(int ok) {
        if (!set_.checkStdout() || !set_.commit()) return writeFailed();
        return ok;
    }

    // Replaces the files only, stdout unchecked (a run that ends in an error
    // still keeps what it wrote); false once one failed.
    bool replaceFiles() { return set_.finishFiles() && set_.commit(); }

private:
    std::ostream& err_;
    OutputSet set_;
};

}  // namespace kd
