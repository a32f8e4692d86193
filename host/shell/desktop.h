#pragma once
// The desktop that documents and web pages are handed to.
#include <chrono>
#include <string>

namespace kd {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Hands a file path or web address to the desktop's default handler,
    // started in workDir (empty: the caller's folder). True when the desktop
    // accepted it. Never shows a message.
    virtual bool open(const std::string& document, const std::string& workDir) = 0;
    // The folder that holds the program file ("/opt/kd", or "/" at the root).
    virtual std::string programFolder() = 0;
};

// Folder part of a program file's path: "/opt/kd/kd" -> "/opt/kd", "/kd" -> "/".
std::string folderOf(const std::string& programFile);

// The Linux desktop: documents go to `xdg-open`, the program file is
// /proc/self/exe.
class XdgDesktop final : public Desktop {
public:
    struct Settings {
        std::string opener = "xdg-open";  // looked up on PATH
        // Longest wait for the opener's verdict. The generic opener runs the
        // handler in the foreground, so one still running after this has the
        // document; it is reaped in the background when it ends.
        std::chrono::milliseconds limit{2500};
    };
    XdgDesktop() = default;
    explicit XdgDesktop(Settings s) : settings_(std::move(s)) {}

    bool open(const std::string& document, const std::string& workDir) override;
    std::string programFolder() override;

private:
    Settings settings_;
};

}  // namespace kd
