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

struct FakeDesktop final : Desktop {
    struct Call {
        std::string document, workDir;
        bool operator==(const Call&) const = default;
    };
    std::string folder = "/opt/kd";
    bool accept = true;
    int folderLookups = 0;
    std::vector<Call> calls;

    bool open(const std::string& document, const std::string& workDir) override {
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
    Shell shell{fake};
    test::EnvGuard env;
};

TEST(FolderOf, TakesTheFolderOfTheProgramFileAndKeepsTheRootAsSlash) {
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
        Shell fresh{fake};
        EXPECT_EQ(fresh.fMyPath(), path) << folder;
    }
}

TEST_F(Commands, MyPathIsLookedUpOncePerWindow) {
    EXPECT_EQ(shell.fMyPath(), "/opt/kd/");
    fake.folder = "/elsewhere";
    EXPECT_EQ(shell.fMyPath(), "/opt/kd/");
    EXPECT_EQ(fake.folderLookups, 1);

    Shell second{fake};
    EXPECT_EQ(second.fMyPath(), "/elsewhere/");
    EXPECT_EQ(fake.folderLookups, 2);
}

TEST_F(Commands, ReadmeLinkOpensTheReadmeBesideTheProgramAndReturnsItsPath) {
    env.unset(kWorkDirVariable);
    EXPECT_EQ(shell.clickOyomi(), "/opt/kd/お読みくださいk.txt");
    EXPECT_EQ(fake.calls, (std::vector<FakeDesktop::Call>{{"/opt/kd/お読みくださいk.txt", ""}}));
}

TEST_F(Commands, ARefusedReadmeChangesNothingElse) {
    fake.accept = false;
    shell.clickOyomi();
    EXPECT_EQ(shell.clickOyomi(), "/opt/kd/お読みくださいk.txt");
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.folderLookups, 1);
}

TEST_F(Commands, ShellExStartsTheHandlerInTheWindirFolderWhenOneIsSet) {
    struct Case {
        const char* windir;  // nullptr: not set
        std::string workDir;
    };
    const std::vector<Case> cases = {
        {nullptr, ""},
        {"", ""},
        {"/srv/win", "/srv/win"},
        {"/srv/ウィン dows", "/srv/ウィン dows"},
    };
    for (const auto& c : cases) {
        if (c.windir) env.set(kWorkDirVariable, c.windir);
        else env.unset(kWorkDirVariable);
        fake.calls.clear();
        EXPECT_TRUE(shell.ShellEx("/tmp/a.txt"));
        EXPECT_EQ(fake.calls, (std::vector<FakeDesktop::Call>{{"/tmp/a.txt", c.workDir}}))
            << (c.windir ? c.windir : "(unset)");
    }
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
    EXPECT_EQ(fake.calls, (std::vector<FakeDesktop::Call>{{std::string(kHomepage), ""}}));
    EXPECT_TRUE(std::string(kHomepage).starts_with("https://"));
}

TEST(XdgDesktop, ProgramFolderIsTheFolderOfTheRunningBinary) {
    XdgDesktop real;
    const std::string folder = real.programFolder();
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(folder, KD_TEST_BIN_DIR)) << folder;
}

}  // namespace
}  // namespace kd
