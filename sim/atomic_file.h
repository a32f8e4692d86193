#pragma once
// The one way kd writes a file: whole or not at all. Every output is checked
// and opened before the run; a file is written to a temporary beside it and
// renamed into place only once every output was written without an error.
// Several outputs are replaced all or nothing as far as the file system
// allows: each replaced file is kept under a temporary name until every
// rename has succeeded, and put back if one fails. A failure, SIGINT,
// SIGTERM or SIGHUP removes the temporaries and leaves existing files as
// they were. A link is followed (the file it points to is replaced) and a
// replaced file keeps its mode; devices and pipes are written as they are,
// and /dev/stdout (or /dev/fd/1) is kd's own standard output, in place.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "sim/exit_status.h"

struct stat;

namespace kd {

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
    // An output that another library writes by name (a video encoder): after
    // open(), temporary(index) is the name to write; it must be a plain file.
    int addByName(std::string what, std::string path);
    const std::string& temporary(int index) const;

    // Where open() says why it waits (for a reader of a named pipe).
    void setNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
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
    // For tests: the n-th rename of commit() fails as if the file system
    // refused it (n counts from 1; 0 never).
    void failRenameForTest(int n) { failRename_ = n; }

    const std::string& error() const { return error_; }
    bool brokenPipe() const { return brokenPipe_; }
    // Whether the standard output is what failed (closed, or a write failed).
    bool stdoutFailed() const { return stdout_ && stdout_->error() != 0; }

private:
    struct Output;
    // The steps of open().
    bool checkStdoutStream();
    bool resolve(Output& o);
    bool resolveExisting(Output& o, const struct stat& st);
    bool resolveNew(Output& o);
    bool distinct(const Output& o);
    bool openTemporary(Output& o, mode_t mask);
    bool openInPlace(Output& o);
    bool cannot(const Output& o, int err);
    bool fail(const std::string& message, bool pipe = false);
    bool failedWrite(const std::string& name, int err);
    std::vector<std::unique_ptr<Output>> outputs_;
    FdBuf* stdout_ = nullptr;
    std::string error_;
    bool brokenPipe_ = false;
    int failRename_ = 0;
    std::function<void(const std::string&)> notice_;
    bool stdoutRegular_ = false;  // stdout goes to a plain file: this one
    dev_t stdoutDev_ = 0;
    ino_t stdoutIno_ = 0;
};

}  // namespace kd
