// The window commands against a fake desktop: which document goes out, with
// which working folder, and how the program folder is found and kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "tests/shell/env.h"

namespace kd {
namespace {

// Checks Shell, folderOf and homepageAddress, mostly with a recorder in place of the desktop. A
// test sets the fake and the environment, calls the shell, and compares what reached open() and
// how often programFolder() was asked. The answer of open() comes from accept, so a refusal needs
// no real failure. Only the last test asks the real XdgDesktop, and compares its answer with the
// folder the build put the tests in.
struct FakeDesktop final : Desktop {
    struct Call {
        std::string document, workDir;
        // Lets a test compare the whole call list in one EXPECT_EQ, so an extra, missing or
        // reordered call fails too.
        bool operator==(const Call&) const = default;
    };
    std::string folder = "/opt/kd";
    bool accept = true;
    int folderLookups = 0;
    std::vector<Call> calls;

    bool open(const std::string& document, const std::string& workDir) override {
        // Recorded before the answer is given, so refused calls count as well.
        calls.push_back({document, workDir});
        return accept;
    }
    std::string programFolder() override {
        ++folderLookups;
        return folder;
    }
};

// One window's commands on a fake desktop.
struct Commands : ::testing::Test {
    FakeDesktop fake;
    // Must stay below fake: members are built in declaration order, and the shell is built from
    // the fake.
    Shell shell{fake};
    test::EnvGuard env;
};

TEST(FolderOf, TakesTheFolderOfTheProgramFileAndKeepsTheRootAsSlash) {
    // Cutting "/kd" at its last slash would leave nothing, so the root has to come back as "/".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/kd/bin/kd", "/opt/kd/bin"},
        {"/kd", "/"},
        {"/home/me/kd フォルダ/kd", "/home/me/kd フォルダ"},
    };
    for (const auto& [file, folder] : cases) EXPECT_EQ(folderOf(file), folder) << file;
}

TEST_F(Commands, MyPathEndsInExactlyOneSeparator) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/kd", "/opt/kd/"},
        {"/opt/kd/", "/opt/kd/"},  // already has one
        {"/", "/"},                // the root gets no second one
        {"/home/me/kd フォルダ", "/home/me/kd フォルダ/"},
    };
    for (const auto& [folder, path] : cases) {
        fake.folder = folder;
        // A new Shell for each case, because one that has already looked up its folder keeps that
        // answer.
        Shell fresh{fake};
        EXPECT_EQ(fresh.fMyPath(), path) << folder;
    }
}

TEST_F(Commands, MyPathIsLookedUpOncePerWindow) {
    EXPECT_EQ(shell.fMyPath(), "/opt/kd/");
    // Had the second call asked again, it would give "/elsewhere/" and the count would be 2.
    fake.folder = "/elsewhere";
    EXPECT_EQ(shell.fMyPath(), "/opt/kd/");
    EXPECT_EQ(fake.folderLookups, 1);

    // The kept path belongs to one Shell: a second one on the same desktop asks for itself, which
    // brings the shared count to 2.
    Shell second{fake};
    EXPECT_EQ(second.fMyPath(), "/elsewhere/");
    EXPECT_EQ(fake.folderLookups, 2);
}

TEST_F(Commands, ReadmeLinkOpensTheReadmeBesideTheProgramAndReturnsItsPath) {
    // The expected working folder is empty, so the variable must not leak in from the environment
    // the tests run in.
    env.unset(kWorkDirVariable);
    EXPECT_EQ(shell.clickOyomi(), "/opt/kd/お読みくださいk.txt");
    EXPECT_EQ(fake.calls, (std::vector<FakeDesktop::Call>{{"/opt/kd/お読みくださいk.txt", ""}}));
}

TEST_F(Commands, ARefusedReadmeChangesNothingElse) {
    fake.accept = false;
    // Refused, yet the next click must return the same path and try again: two calls to open(),
    // still one folder lookup.
    shell.clickOyomi();
    EXPECT_EQ(shell.clickOyomi(), "/opt/kd/お読みくださいk.txt");
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.folderLookups, 1);
}

TEST_F(Commands, ShellExStartsTheHandlerInTheWindirFolderOnlyWhenItNamesAnExistingFolder) {
    const std::filesystem::path here = std::filesystem::temp_directory_path() / "kd-commands-test ウィン dows";
    std::filesystem::create_directories(here);
    struct Case {
        const char* name;
        const char* windir;  // nullptr: not set
        std::string workDir;
    };
    // "C:\\Windows" is just a relative name on Linux. /proc/self/exe does exist but leads to a
    // file, so a check for mere existence would pass it on and fail that case.
    const std::vector<Case> cases = {
        {"unset", nullptr, ""},
        {"empty", "", ""},
        {"existing folder", here.c_str(), here.string()},
        {"Windows path exported by some environments", "C:\\Windows", ""},
        {"absolute path to nothing", "/nonexistent/win", ""},
        {"a file, not a folder", "/proc/self/exe", ""},
    };
    for (const auto& c : cases) {
        if (c.windir) env.set(kWorkDirVariable, c.windir);
        else env.unset(kWorkDirVariable);
        // Without this the second case would compare two recorded calls with a list of one.
        fake.calls.clear();
        EXPECT_TRUE(shell.ShellEx("/tmp/a.txt")) << c.name;
        EXPECT_EQ(fake.calls, (std::vector<FakeDesktop::Call>{{"/tmp/a.txt", c.workDir}})) << c.name;
    }
    std::filesystem::remove(here);
}

TEST_F(Commands, ShellExReportsTheDesktopsVerdict) {
    fake.accept = false;
    EXPECT_FALSE(shell.ShellEx("/tmp/a.txt"));
    fake.accept = true;
    EXPECT_TRUE(shell.ShellEx("/tmp/a.txt"));
}

TEST_F(Commands, HomepageButtonOpensTheHomepageWithNoWorkingFolderEvenWithWindirSet) {
    env.set(kWorkDirVariable, "/srv/win");
    shell.clickCommand1();
    // ASSERT rather than EXPECT, since calls[0] is read next and must exist.
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].document, homepageAddress(fake.folder));
    EXPECT_EQ(fake.calls[0].workDir, "");
}

TEST(Homepage, AddressIsTheFirstInstalledPageFoundFromTheProgramsFolder) {
    struct Case {
        const char* name;
        const char* folder;
        const char* present;  // the one page that exists, or none
        const char* address;
    };
    // From /usr/lib/kd the page lies two levels up, under /usr; from build/bin it lies one level
    // up, under build. With no page present the address still names the place two levels up. In it
    // slashes stay as they are, while a space becomes %20 and the three UTF-8 bytes of ケ become
    // %E3%82%B1.
    const Case cases[] = {
        {"installed under lib/kd", "/usr/lib/kd", "/usr/share/kd/homepage/index.html",
         "file:///usr/share/kd/homepage/index.html"},
        {"build tree bin", "/home/a/kd/build/bin", "/home/a/kd/build/share/kd/homepage/index.html",
         "file:///home/a/kd/build/share/kd/homepage/index.html"},
        {"none found: the installed place", "/opt/kd/lib/kd", nullptr, "file:///opt/kd/share/kd/homepage/index.html"},
        {"a space percent-encoded", "/opt/my kd/lib/kd", nullptr, "file:///opt/my%20kd/share/kd/homepage/index.html"},
        {"non-ASCII bytes percent-encoded", "/opt/ケ/lib/kd", nullptr,
         "file:///opt/%E3%82%B1/share/kd/homepage/index.html"},
    };
    for (const Case& c : cases) {
        // Stands in for the file system. A null present has to be tested first, as comparing a
        // string with a null pointer is undefined.
        const auto exists = [&](const std::string& p) { return c.present && p == c.present; };
        EXPECT_EQ(homepageAddress(c.folder, exists), c.address) << c.name;
    }
}

TEST(XdgDesktop, ProgramFolderIsTheFolderOfTheRunningBinary) {
    XdgDesktop real;
    const std::string folder = real.programFolder();
    EXPECT_NE(folder.back(), '/');
    // Compares the folders themselves, not their spelling, so a symbolic link in either path does
    // no harm.
    EXPECT_TRUE(std::filesystem::equivalent(folder, KD_TEST_BIN_DIR)) << folder;
}

}  // namespace
}  // namespace kd
