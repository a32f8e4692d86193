#include "host/shell/commands.h"

#include <cstdlib>

#include "host/shell/desktop.h"

namespace kd {

void clickCommand1() {
    desktop().open(std::string(kHomepage), {});
}

void clickOyomi(Window& w) {
    w.Text1 = fMyPath(w) + std::string(kReadmeName);
    ShellEx(w.Text1);
}

bool ShellEx(const std::string& FileName) {
    const char* dir = std::getenv(kWorkDirVariable);
    return desktop().open(FileName, dir ? dir : "");
}

const std::string& fMyPath(Window& w) {
    if (w.sMyPath.empty()) {
        w.sMyPath = desktop().programFolder();
        if (w.sMyPath.empty() || w.sMyPath.back() != '/') w.sMyPath += '/';
    }
    return w.sMyPath;
}

}  // namespace kd
