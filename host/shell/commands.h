#pragma once
// Window commands that hand a document to the desktop. Results are ignored
// and no message is ever shown: there is nothing the player could do about it.
#include <string>
#include <string_view>

#include "ui/model.h"

namespace kd {

// The project's own homepage (a reserved example domain, no real maker's).
inline constexpr std::string_view kHomepage = "https://kd-pachinko.example/";
// The read-me that ships beside the program.
inline constexpr std::string_view kReadmeName = "お読みくださいk.txt";
// Environment variable naming the working folder for ShellEx.
inline constexpr const char* kWorkDirVariable = "windir";

// Command1: opens the homepage, with no working folder.
void clickCommand1();
// oyomi: opens the read-me beside the program (path kept in Text1).
void clickOyomi(Window& w);

// Asks the desktop to open a document; true when it accepted it. The handler
// starts in the folder named by "windir" when that is set and not empty.
bool ShellEx(const std::string& FileName);
// The program's folder with a trailing "/", looked up once per window and
// kept in w.sMyPath.
const std::string& fMyPath(Window& w);

}  // namespace kd
