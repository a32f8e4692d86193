#pragma once
// The desktop that documents and web pages are handed to.
#include <string>

namespace kd {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Hands a file path or web address to the desktop's default handler,
    // started in workDir (empty: the caller's folder), and returns at once:
    // true when the hand-off started. Whether a handler then opened it is not
    // waited for. Never shows a message.
    virtual bool open(const std::string& document, const std::string& workDir) = 0;
    // The folder that holds the program file ("/opt/kd", or "/" at the root).
    virtual std::string programFolder() = 0;
};

// Folder part of a program file's path: "/opt/kd/kd" -> "/opt/kd", "/kd" -> "/".
std::string folderOf(const std::string& programFile);

// The Linux desktop: documents go to `xdg-open`, the program file is
// /proc/self/exe. xdg-open may take seconds (it runs a generic handler in the
// foreground), so it is reaped by a helper thread whenever it ends.
class XdgDesktop final : public Desktop {
public:
    struct Settings {
        std::string opener = "xdg-open";  // looked up on PATH
    };
    XdgDesktop() = default;
    explicit XdgDesktop(Settings s) : settings_(std::move(s)) {}

    bool open(const std::string& document, const std::string& workDir) override;
    std::string programFolder() override;

private:
    Settings settings_;
};

}  // namespace kd
