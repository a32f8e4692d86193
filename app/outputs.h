#pragma once
// The files a headless run writes, all or nothing. Every output is checked
// and opened before the run; a file is written to a temporary beside it and
// renamed into place only once every output was written without an error.
// A failure, or SIGINT/SIGTERM, removes the temporaries and leaves existing
// files as they were.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace kd {

// The program's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoDisplay = 1;     // the window could not start, or its display went away
inline constexpr int kExitUsage = 2;         // refused before the run: bad arguments, or an output that cannot be written
inline constexpr int kExitStalled = 3;       // the machine stopped making progress
inline constexpr int kExitWriteFailed = 4;   // an output failed while being written; nothing was replaced
inline constexpr int kExitBrokenPipe = 141;  // the reader of a pipe went away (kd ends quietly, as by SIGPIPE)

// An ostream buffer over a file descriptor that keeps the first write error
// (errno) instead of throwing it away; later output is dropped.
class FdBuf : public std::streambuf {
public:
    explicit FdBuf(int fd = -1);
    ~FdBuf() override;
    FdBuf(const FdBuf&) = delete;
    FdBuf& operator=(const FdBuf&) = delete;
    void reset(int fd);
    void fail(int err);  // marks the stream failed from the start (a closed stdout)
    int fd() const { return fd_; }
    int error() const { return error_; }  // 0 while every write succeeded
    bool flushAll();                      // false once a write failed

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();
    int fd_;
    int error_ = 0;
    std::vector<char> buf_;
};

class OutputSet {
public:
    OutputSet();
    ~OutputSet();  // removes every temporary not yet renamed into place
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // The standard output, for the report: its file must not be one of the
    // outputs too, and its write errors count like theirs. `buf` may be null
    // when the stream is not a file (tests).
    void addStdout(FdBuf* buf);
    // An output file; `what` names it in messages ("--csv"). The stream is
    // usable after open().
    std::ostream& add(std::string what, std::string path);

    // Checks and opens everything, or nothing: false with error() set.
    bool open();
    // True as soon as any output failed; the run can stop early.
    bool failed() const;

    // At the end: finishFiles() flushes the files to the disk, then the
    // report goes to stdout and checkStdout() flushes it, then commit()
    // renames the temporaries into place. Each returns false on the first
    // failure, with error() set, or brokenPipe() when a reader closed its
    // pipe (which ends the program quietly).
    bool finishFiles();
    bool checkStdout();
    bool commit();
    // Removes every temporary (also done by the destructor).
    void abandon();

    const std::string& error() const { return error_; }
    bool brokenPipe() const { return brokenPipe_; }

private:
    struct Output;
    bool fail(const std::string& message, bool pipe = false);
    bool failedWrite(const std::string& name, int err);
    std::vector<std::unique_ptr<Output>> outputs_;
    FdBuf* stdout_ = nullptr;
    std::string error_;
    bool brokenPipe_ = false;
};

}  // namespace kd
