#pragma once
// Window commands that hand a document to the desktop. Results are ignored
// and no message is ever shown: there is nothing the player could do about it.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "host/shell/desktop.h"

namespace kd {

// The project's own homepage, installed with the program as
// share/kd/homepage: two folders up from an installed program (lib/kd), one
// up from the build tree's bin.
inline constexpr std::array<std::string_view, 2> kHomepagePaths{"../../share/kd/homepage/index.html",
                                                                "../share/kd/homepage/index.html"};
// Its file: address for a program in `programFolder`: the first of those
// that exists (the installed one when none does), normalized and
// percent-encoded.
std::string homepageAddress(const std::string& programFolder,
                            const std::function<bool(const std::string&)>& exists = {});
// The read-me that ships beside the program.
inline constexpr std::string_view kReadmeName = "お読みくださいk.txt";
// Environment variable naming the working folder for ShellEx. The original
// machine handed documents over from the system folder; kept so a desktop
// that sets it sees the same working folder.
inline constexpr const char* kWorkDirVariable = "windir";

// The commands of one window, on the desktop it was given.
class Shell {
public:
    explicit Shell(Desktop& desktop) : desktop_(desktop) {}

    // Command1: opens the installed homepage, with no working folder.
    void clickCommand1();
    // oyomi: opens the read-me beside the program and returns its path (the
    // window keeps it in Text1).
    std::string clickOyomi();

    // Asks the desktop to open a document; true when the hand-off started.
    // The handler starts in the folder named by "windir" when that names an
    // existing folder, else in ours.
    bool ShellEx(const std::string& FileName);
    // The program's folder with a trailing "/", looked up once per window.
    const std::string& fMyPath();

private:
    Desktop& desktop_;
    std::string sMyPath_;
};

}  // namespace kd
