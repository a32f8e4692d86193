#include "sim/atomic_file.h"

#include "sim/quote.h"
#include "sim/signals.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kd {

// ---- FdBuf ----

FdBuf::FdBuf(int fd) : fd_(fd), buf_(std::size_t(1) << 16) { setp(buf_.data(), buf_.data() + buf_.size()); }

FdBuf::~FdBuf() = default;  // unwritten output is dropped: a run that failed writes nothing more

void FdBuf::reset(int fd) {
    fd_ = fd;
    error_ = 0;
    setp(buf_.data(), buf_.data() + buf_.size());
}

void FdBuf::fail(int err) {
    if (error_ == 0) error_ = err;
}

bool FdBuf::drain() {
    const char* p = pbase();
    std::size_t left = std::size_t(pptr() - pbase());
    while (left > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        p += n;
        left -= std::size_t(n);
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return error_ == 0;
}

FdBuf::int_type FdBuf::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdBuf::sync() { return drain() ? 0 : -1; }

bool FdBuf::flushAll() { return drain(); }

namespace {

std::string reason(int err) { return std::strerror(err); }

// The names of the standard output that a user gives as an output.
bool namesStdout(const std::string& p) { return p == "/dev/stdout" || p == "/dev/fd/1" || p == "/proc/self/fd/1"; }

std::string dirName(const std::string& p) {
    const auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string baseName(const std::string& p) {
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Who a file is: an existing one by device and inode, a new one by its
// folder's device and inode and its name (so "a.csv" and "./x/../a.csv",
// or two hard links, are the same file).
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;
    bool operator==(const Identity&) const = default;
};

}  // namespace

// ---- OutputSet ----

struct OutputSet::Output {
    std::string what, path;
    std::string target;  // the file finally written (links followed)
    std::string temp;    // empty when written in place (devices, pipes)
    int slot = -1;
    bool byName = false;  // written by another library through temp's name
    bool toStdout = false;  // /dev/stdout and its other names: kd's own stdout
    Identity id;
    bool regular = false;  // a plain file (compared with the others)
    FdBuf buf;
    std::ostream stream{&buf};
};

OutputSet::OutputSet() = default;

OutputSet::~OutputSet() { abandon(); }

void OutputSet::addStdout(FdBuf* buf) { stdout_ = buf; }

std::ostream& OutputSet::add(std::string what, std::string path) {
    auto o = std::make_unique<Output>();
    o->what = std::move(what);
    o->path = std::move(path);
    outputs_.push_back(std::move(o));
    return outputs_.back()->stream;
}

int OutputSet::addByName(std::string what, std::string path) {
    add(std::move(what), std::move(path));
    outputs_.back()->byName = true;
    return int(outputs_.size()) - 1;
}

const std::string& OutputSet::temporary(int index) const { return outputs_.at(std::size_t(index))->temp; }

bool OutputSet::fail(const std::string& message, bool pipe) {
    if (error_.empty() && !brokenPipe_) {
        error_ = message;
        brokenPipe_ = pipe;
    }
    return false;
}

bool OutputSet::open() {
    sig::watch();
    if (!checkStdoutStream()) return false;
    // First every name is worked out and compared, before any file is made.
    for (const auto& o : outputs_)
        if (!resolve(*o) || !distinct(*o)) return false;
    // Then every file is opened: plain files as temporaries beside their target.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& o : outputs_)
        if (!(o->regular ? openTemporary(*o, mask) : openInPlace(*o))) return false;
    return true;
}

bool OutputSet::cannot(const Output& o, int err) {
    return fail("cannot write " + quote(o.path) + " (" + o.what + "): " + reason(err));
}

// The report's stream: not failed already (a closed stdout), and which
// file it goes to, if a plain one, so that no output replaces it.
bool OutputSet::checkStdoutStream() {
    if (!stdout_) return true;
    struct stat st {};
    if (stdout_->error() != 0) return fail("cannot write the standard output: " + reason(stdout_->error()));
    if (fstat(stdout_->fd(), &st) != 0) return fail("cannot write the standard output: " + reason(errno));
    stdoutRegular_ = S_ISREG(st.st_mode);
    stdoutDev_ = st.st_dev;
    stdoutIno_ = st.st_ino;
    return true;
}

// What the output's name comes to: kd's stdout, an existing file, a device
// or pipe, or a new file.
bool OutputSet::resolve(Output& o) {
    if (o.path.empty() || o.path.back() == '/') return cannot(o, EISDIR);
    if (!o.byName && namesStdout(o.path)) {
        // The standard output by name: written in place, on kd's own
        // stdout (a file it goes to is not opened a second time).
        o.toStdout = true;
        o.target = o.path;
        return true;
    }
    struct stat st {};
    if (::stat(o.path.c_str(), &st) == 0) return resolveExisting(o, st);
    if (errno == ENOENT) return resolveNew(o);
    return cannot(o, errno);
}

bool OutputSet::resolveExisting(Output& o, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return cannot(o, EISDIR);
    if (S_ISREG(st.st_mode)) {
        char* real = ::realpath(o.path.c_str(), nullptr);
        if (!real) return cannot(o, errno);
        o.target = real;
        std::free(real);
        // A file its owner made read-only is not replaced behind their
        // back, not even by root (whom access() lets write anything).
        if (::access(o.target.c_str(), W_OK) != 0) return cannot(o, errno);
        if (::geteuid() == 0 && (st.st_mode & S_IWUSR) == 0) return cannot(o, EACCES);
        o.regular = true;
        o.id = Identity{st.st_dev, st.st_ino, {}};
        return true;
    }
    // Another library seeks and renames within it: a plain file only.
    if (o.byName) return fail("cannot write " + quote(o.path) + " (" + o.what + "): it is not a regular file");
    o.target = o.path;  // a device or pipe: written as it is
    return true;
}

// A new file, possibly named through links that point to nothing yet.
bool OutputSet::resolveNew(Output& o) {
    std::string p = o.path;
    for (int hops = 0;; ++hops) {
        struct stat lst {};
        if (::lstat(p.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) break;
        if (hops == 40) return cannot(o, ELOOP);
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
        if (n < 0) return cannot(o, errno);
        to.resize(std::size_t(n));
        p = (to.front() == '/' || p.find('/') == std::string::npos) ? to : dirName(p) + "/" + to;
    }
    struct stat dir {};
    if (::stat(dirName(p).c_str(), &dir) != 0) return cannot(o, errno);
    if (!S_ISDIR(dir.st_mode)) return cannot(o, ENOTDIR);
    if (p.back() == '/' || baseName(p).empty()) return cannot(o, EISDIR);
    o.target = p;
    o.regular = true;
    o.id = Identity{dir.st_dev, dir.st_ino, baseName(p)};
    return true;
}

// No two outputs are one file, and none is the file stdout goes to.
bool OutputSet::distinct(const Output& o) {
    auto same = [&](const Output& other) {
        return fail(other.what + " " + quote(other.path) + " and " + o.what + " " + quote(o.path) + " are the same file");
    };
    if (o.regular && stdoutRegular_ && o.id == Identity{stdoutDev_, stdoutIno_, {}})
        return fail(o.what + " " + quote(o.path) + " is the file the standard output goes to");
    for (const auto& other : outputs_) {
        if (other.get() == &o) break;
        if ((o.toStdout && other->toStdout) || (other->regular && o.regular && other->id == o.id)) return same(*other);
    }
    return true;
}

// A plain file: a temporary beside its target, with the target's mode (or
// a new file's), registered for the signal handler to remove.
bool OutputSet::openTemporary(Output& o, mode_t mask) {
    struct stat st {};
    const mode_t mode = ::stat(o.target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask);
    std::string name = dirName(o.target) + "/." + baseName(o.target).substr(0, 40) + ".kd-XXXXXX";
    const sig::Held held;
    const int slot = sig::holdTemporary(name);
    if (slot < 0) return cannot(o, ENAMETOOLONG);
    const int fd = ::mkostemp(sig::temporaryName(slot), O_CLOEXEC);
    if (fd < 0) return cannot(o, errno);
    sig::markTemporaryLive(slot);
    o.slot = slot;
    o.temp = sig::temporaryName(slot);
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        return cannot(o, errno);
    }
    if (o.byName) {
        ::close(fd);  // the library opens it by name
        return true;
    }
    o.buf.reset(fd);
    return true;
}

// kd's stdout, a device or a pipe: written as it is.
bool OutputSet::openInPlace(Output& o) {
    int fd = -1;
    if (o.toStdout) {
        fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    } else {
        fd = ::open(o.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 && errno == ENXIO) {
            // A pipe that nobody reads yet: kd says why it waits.
            if (notice_) notice_("waiting for a reader of " + quote(o.path) + " (" + o.what + ")");
            fd = ::open(o.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        } else if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (fd < 0) return cannot(o, errno);
    o.buf.reset(fd);
    return true;
}

bool OutputSet::failed() const {
    for (const auto& o : outputs_)
        if (o->buf.error() != 0) return true;
    return stdout_ && stdout_->error() != 0;
}

bool OutputSet::failedWrite(const std::string& name, int err) {
    if (err == EPIPE) return fail({}, true);
    return fail("cannot write " + name + ": " + reason(err));
}

bool OutputSet::finishFiles() {
    for (const auto& op : outputs_) {
        Output& o = *op;
        const std::string name = quote(o.path) + " (" + o.what + ")";
        if (o.byName) {
            // Written and closed by its library: only the flush to the disk is left.
            const int fd = ::open(o.temp.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return failedWrite(name, errno);
            const bool synced = ::fsync(fd) == 0;
            const int err = errno;
            ::close(fd);
            if (!synced) return failedWrite(name, err);
            continue;
        }
        if (!o.buf.flushAll()) return failedWrite(name, o.buf.error());
        // The data must be on the disk before the name points to it.
        if (!o.temp.empty() && ::fsync(o.buf.fd()) != 0) return failedWrite(name, errno);
        const int fd = o.buf.fd();
        o.buf.reset(-1);
        if (::close(fd) != 0 && errno != EINTR) return failedWrite(name, errno);
    }
    return true;
}

bool OutputSet::checkStdout() {
    if (!stdout_) return true;
    if (!stdout_->flushAll()) return failedWrite("the standard output", stdout_->error());
    return true;
}

bool OutputSet::commit() {
    const sig::Held held;
    int renames = 0;
    for (const auto& op : outputs_) renames += !op->temp.empty();
    // With more than one file to replace, each old file stays reachable under
    // a second name (a hard link) until every rename has succeeded, so a
    // failure half-way can put back what was replaced. A file system without
    // hard links gets no such second name: that file cannot be put back.
    struct Replaced {
        Output* o;
        std::string old;  // the second name of the file it replaced, or ""
        bool existed;
    };
    std::vector<Replaced> done;
    auto forget = [&] {
        for (const Replaced& r : done)
            if (!r.old.empty()) ::unlink(r.old.c_str());
    };
    int count = 0;
    for (const auto& op : outputs_) {
        Output& o = *op;
        if (o.temp.empty()) continue;
        Replaced r{&o, {}, ::access(o.target.c_str(), F_OK) == 0};
        if (renames > 1 && r.existed) {
            std::string name = dirName(o.target) + "/." + baseName(o.target).substr(0, 40) + ".kd-old-XXXXXX";
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(name.c_str());
                if (::link(o.target.c_str(), name.c_str()) == 0) r.old = name;
            }
        }
        const bool refused = ++count == failRename_;
        if (refused || ::rename(o.temp.c_str(), o.target.c_str()) != 0) {
            const int err = refused ? EIO : errno;
            // Back as it was: the files already replaced get their old content.
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                if (!it->old.empty()) {
                    if (::rename(it->old.c_str(), it->o->target.c_str()) == 0) it->old.clear();
                } else if (!it->existed) {
                    ::unlink(it->o->target.c_str());
                }
            }
            if (!r.old.empty()) ::unlink(r.old.c_str());
            forget();
            return failedWrite(quote(o.path) + " (" + o.what + ")", err);
        }
        sig::releaseTemporary(o.slot);
        o.temp.clear();
        done.push_back(std::move(r));
    }
    forget();
    return true;
}

void OutputSet::abandon() {
    const sig::Held held;
    for (const auto& op : outputs_) {
        Output& o = *op;
        if (o.buf.fd() >= 0) {
            ::close(o.buf.fd());
            o.buf.reset(-1);
        }
        if (!o.temp.empty()) {
            ::unlink(o.temp.c_str());
            sig::releaseTemporary(o.slot);
            o.temp.clear();
        }
    }
}

}  // namespace kd
