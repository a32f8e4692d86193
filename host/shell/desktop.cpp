#include "host/shell/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

extern char** environ;

namespace kd {

std::string folderOf(const std::string& programFile) {
    const auto slash = programFile.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return programFile.substr(0, slash);
}

std::string XdgDesktop::programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return folderOf(exe.string());
    // No /proc: the folder we run in is the best guess left.
    const auto here = std::filesystem::current_path(ec);
    return ec ? std::string("/") : here.string();
}

namespace {

// Start `opener document` detached from our terminal, stdin from /dev/null,
// with default signal handling. Returns the pid, or -1 when it cannot start
// (no such program on PATH, a working folder that does not exist...).
pid_t spawnOpener(const std::string& opener, const std::string& document, const std::string& workDir) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
    // xdg-open reports a missing file or handler on stderr (a dozen lines);
    // the window shows no message about it, and neither does its terminal.
    ok = ok && posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
         posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
    if (!workDir.empty()) ok = ok && posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str()) == 0;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ok = ok && posix_spawnattr_setsigmask(&attr, &none) == 0 && posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
         posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID) == 0;
    pid_t pid = -1;
    if (ok) {
        std::string prog = opener, doc = document;
        char* argv[] = {prog.data(), doc.data(), nullptr};
        if (posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv, environ) != 0) pid = -1;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

pid_t waitFor(pid_t pid, int& status) {
    pid_t r;
    do r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

bool XdgDesktop::open(const std::string& document, const std::string& workDir) {
    const pid_t pid = spawnOpener(settings_.opener, document, workDir);
    if (pid < 0) return false;
    try {
        std::thread([pid] {
            int status = 0;
            waitFor(pid, status);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the opener stays a zombie until we exit, which
        // is harmless, while waiting here would freeze the window.
    }
    return true;
}

}  // namespace kd
