// The hand-off through a real xdg-open. Each test builds a private desktop in
// a temporary folder: a recording handler registered in mimeapps.list as the
// default for text/plain and https, and an environment that sends xdg-open
// down its generic path (no desktop environment) to find exactly that handler.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "tests/shell/env.h"

namespace kd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Processes whose parent is this test, zombies included.
std::vector<int> ourChildren() {
    std::vector<int> found;
    const int self = getpid();
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        try {
            stat = slurp(e.path() / "stat");
        } catch (const std::ios_base::failure&) {
            continue;  // the process ended while being read
        }
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == self) found.push_back(std::stoi(name));
    }
    return found;
}

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds within = 10s) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

enum class Handler { Records, Fails, RecordsThenWaits };

class XdgOpen : public ::testing::Test {
protected:
    fs::path root;
    test::EnvGuard env;
    XdgDesktop desktop;
    Shell shell{desktop};

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kd-shell-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        for (const char* d : {"data/applications", "config", "sys", "bin", "nobin", "record"})
            fs::create_directories(root / d);
        spit(root / "mailcap", "");

        // No desktop environment: xdg-open takes its generic path, which asks
        // xdg-mime for the default in mimeapps.list. It only needs a display
        // to be named, not to exist.
        for (const char* v : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                              "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "DESKTOP_SESSION", "DESKTOP",
                              "WAYLAND_DISPLAY", "XDG_MENU_PREFIX", "XDG_RUNTIME_DIR", "XDG_UTILS_DEBUG_LEVEL",
                              kWorkDirVariable})
            env.unset(v);
        env.set("DE", "generic");
        env.set("DISPLAY", ":kd-test");
        env.set("PATH", "/usr/bin:/bin");
        env.set("HOME", root.string());
        env.set("XDG_DATA_HOME", (root / "data").string());
        env.set("XDG_CONFIG_HOME", (root / "config").string());
        // Nothing of the machine's own handlers, mailcap entries or browsers.
        env.set("XDG_DATA_DIRS", (root / "sys").string());
        env.set("XDG_CONFIG_DIRS", (root / "sys").string());
        env.set("MAILCAPS", (root / "mailcap").string());
        env.set("BROWSER", (root / "bin" / "no-browser").string());
    }

    void TearDown() override {
        // A handler still waiting to be released must not outlive the test.
        if (fs::exists(root / "release")) {
            if (const int fd = ::open((root / "release").c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
            eventually([] { return ourChildren().empty(); });
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Registers a handler that writes its arguments and working folder to record/.
    void registerHandler(Handler kind = Handler::Records) {
        const fs::path script = root / "bin" / "kd-record";
        const std::string rec = (root / "record").string();
        std::string body = "#!/bin/sh\n"
                           "printf '%s' \"$#\" > '" + rec + "/count'\n"
                           "printf '%s' \"$PWD\" > '" + rec + "/pwd'\n"
                           "printf '%s' \"$1\" > '" + rec + "/arg'\n";
        if (kind == Handler::Fails) body += "exit 1\n";
        if (kind == Handler::RecordsThenWaits) {
            EXPECT_EQ(mkfifo((root / "release").c_str(), 0600), 0);
            body += "cat '" + (root / "release").string() + "' > /dev/null\n";
        }
        spit(script, body);
        fs::permissions(script, fs::perms::owner_all);
        spit(root / "data/applications/kdrecord.desktop",
             "[Desktop Entry]\nType=Application\nName=kd test recorder\nNoDisplay=true\n"
             "Exec=" + script.string() + " %f\nMimeType=text/plain;text/html;x-scheme-handler/https;\n");
        spit(root / "config/mimeapps.list",
             "[Default Applications]\ntext/plain=kdrecord.desktop\ntext/html=kdrecord.desktop\n"
             "x-scheme-handler/https=kdrecord.desktop\n");
    }

    fs::path makeDocument(const std::string& folder) {
        fs::create_directories(root / folder);
        const fs::path doc = root / folder / std::string(kReadmeName);
        spit(doc, "お読みください\n");
        return doc;
    }

    bool handlerRan() const { return fs::exists(root / "record/arg"); }
    // The hand-off returns at once; this waits until the opener has ended and
    // been reaped, so what the handler recorded is there.
    void settled() const { ASSERT_TRUE(eventually([] { return ourChildren().empty(); })) << "opener left unreaped"; }
    std::string recorded(const char* what) const { return slurp(root / "record" / what); }
};

TEST_F(XdgOpen, ThePathReachesTheHandlerIntactAsOneArgument) {
    registerHandler();
    for (const std::string folder : {"plain", "kd フォルダ with spaces", "パチンコ/読み物  二つの空白", "it's $HOME & (more)"}) {
        fs::remove(root / "record/arg");
        const fs::path doc = makeDocument(folder);
        EXPECT_TRUE(shell.ShellEx(doc.string())) << folder;
        settled();
        EXPECT_EQ(recorded("arg"), doc.string());
        EXPECT_EQ(recorded("count"), "1");
    }
}

TEST_F(XdgOpen, TheHandlerStartsInAnExistingWindirFolderAndInOursOtherwise) {
    registerHandler();
    const fs::path doc = makeDocument("docs");
    const fs::path windir = root / "win dir 窓";
    fs::create_directories(windir);
    struct Case {
        const char* name;
        std::optional<std::string> windir;
        std::string pwd;
    };
    const std::vector<Case> cases = {
        {"existing folder", windir.string(), windir.string()},
        {"empty", "", fs::current_path().string()},
        {"unset", std::nullopt, fs::current_path().string()},
        {"a Windows path that is no folder here", "C:\\WINDOWS", fs::current_path().string()},
    };
    for (const auto& c : cases) {
        fs::remove(root / "record/pwd");
        if (c.windir) env.set(kWorkDirVariable, *c.windir);
        else env.unset(kWorkDirVariable);
        ASSERT_TRUE(shell.ShellEx(doc.string())) << c.name;
        settled();
        EXPECT_EQ(recorded("pwd"), c.pwd) << c.name;
    }
}

TEST_F(XdgOpen, HomepageGoesToTheHtmlHandlerAsTheInstalledPageWithNoWorkingFolder) {
    registerHandler();
    const fs::path windir = root / "win";
    fs::create_directories(windir);
    env.set(kWorkDirVariable, windir.string());
    shell.clickCommand1();
    settled();
    // The installed page (the build tree's here), handed to the HTML handler;
    // its %f turns the file: address back into the path.
    const std::string address = homepageAddress(desktop.programFolder());
    ASSERT_TRUE(address.starts_with("file:///")) << address;
    EXPECT_EQ(recorded("arg"), address.substr(7));
    EXPECT_TRUE(fs::exists(address.substr(7))) << "the build writes the homepage where the program finds it";
    EXPECT_EQ(recorded("pwd"), fs::current_path().string());
}

TEST_F(XdgOpen, ReadmeLinkOpensTheReadmeShippedBesideTheProgram) {
    registerHandler();
    const std::string path = shell.clickOyomi();
    settled();
    EXPECT_EQ(path, folderOf(fs::read_symlink("/proc/self/exe").string()) + "/" + std::string(kReadmeName));
    EXPECT_EQ(recorded("arg"), path);
}

TEST_F(XdgOpen, NoMethodNoFileOrAFailingHandlerEndQuietlyAndLeaveNoChild) {
    const fs::path doc = makeDocument("docs");
    EXPECT_TRUE(shell.ShellEx(doc.string())) << "no handler registered: the hand-off itself started";
    settled();

    registerHandler();
    shell.ShellEx((root / "docs/missing.txt").string());
    settled();
    EXPECT_FALSE(handlerRan()) << "missing file";

    registerHandler(Handler::Fails);
    shell.ShellEx(doc.string());
    settled();
    EXPECT_TRUE(handlerRan()) << "failing handler";
}

TEST_F(XdgOpen, NoOpenerOnPathIsRefused) {
    registerHandler();
    const fs::path doc = makeDocument("docs");
    env.set("PATH", (root / "nobin").string());
    EXPECT_FALSE(shell.ShellEx(doc.string()));
    EXPECT_TRUE(ourChildren().empty());
    EXPECT_FALSE(handlerRan());
}

TEST_F(XdgOpen, TheCallerReturnsWhileTheHandlerStillRunsAndItIsReapedWhenItEnds) {
    registerHandler(Handler::RecordsThenWaits);
    const fs::path doc = makeDocument("docs");

    // The handler blocks on a FIFO until released below: a caller that
    // waited for it would never get here.
    EXPECT_TRUE(desktop.open(doc.string(), ""));
    EXPECT_FALSE(ourChildren().empty());

    int fd = -1;
    ASSERT_TRUE(eventually([&] { return (fd = ::open((root / "release").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    ::close(fd);
    settled();
    EXPECT_EQ(recorded("arg"), doc.string());
}

// The read-me beside the program names every command-line option kd knows.
TEST(ShippedReadme, IsUtf8AndNamesEveryCommandLineOption) {
    const fs::path readme = fs::path(folderOf(fs::read_symlink("/proc/self/exe").string())) / std::string(kReadmeName);
    const std::string text = slurp(readme);
    ASSERT_FALSE(text.empty()) << readme;
    EXPECT_EQ(std::string(fs::path(readme).filename().string()), "お読みくださいk.txt");
    // UTF-8 check: every lead byte has the right number of continuation bytes.
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        ASSERT_NE(len, 0u) << "bad byte at " << i;
        ASSERT_LE(i + len, text.size());
        for (std::size_t k = 1; k < len; ++k)
            ASSERT_EQ(static_cast<unsigned char>(text[i + k]) >> 6, 2u) << "bad byte at " << i + k;
        i += len;
    }
    const std::string usageLine = usage();
    const std::regex option("--[a-z][a-z-]*");
    int options = 0;
    for (auto it = std::sregex_iterator(usageLine.begin(), usageLine.end(), option); it != std::sregex_iterator(); ++it) {
        ++options;
        EXPECT_NE(text.find(it->str()), std::string::npos) << it->str() << " is missing from the read-me";
    }
    EXPECT_GT(options, 0);
}

}  // namespace
}  // namespace kd
