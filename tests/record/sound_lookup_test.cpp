// One lookup of the sound files for the window and clips: the current folder
// first, then the data folders; the first place where the name opens decides,
// and what is not a regular file of a sound's size there (a FIFO, a folder,
// an empty file) leaves that cue silent in both, never another folder's file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/sound/cue_files.h"
#include "record/sound_file.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

enum class Here { Sound, Nothing, Fifo, Folder, Empty };

struct Row {
    const char* name;
    Here here;        // what the current folder holds under "kal.mp3"
    const char* found;  // the path the lookup gives ("" for silence)
    // CTest lists a row by this, the same on every build.
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

// A current folder and a data folder with the real kal.mp3 in it; the
// process works in the first while the fixture lives.
struct Folders {
    fs::path top, here, data, before = fs::current_path();
    explicit Folders(Here h) {
        char name[] = "/tmp/kd-sounds-XXXXXX";
        top = ::mkdtemp(name);
        here = top / "here";
        data = top / "data";
        fs::create_directories(here);
        fs::create_directories(data);
        const fs::path real = fs::path(KD_SOURCE_DIR) / "assets" / "sounds" / "kal.mp3";
        fs::copy_file(real, data / "kal.mp3");
        const fs::path at = here / "kal.mp3";
        switch (h) {
            case Here::Sound: fs::copy_file(real, at); break;
            case Here::Nothing: break;
            case Here::Fifo: ::mkfifo(at.c_str(), 0600); break;
            case Here::Folder: fs::create_directory(at); break;
            case Here::Empty: std::ofstream(at.string()).flush(); break;
        }
        fs::current_path(here);
    }
    ~Folders() {
        fs::current_path(before);
        fs::remove_all(top);
    }
};

class SoundLookup : public ::testing::TestWithParam<Row> {};

TEST_P(SoundLookup, TheWindowAndClipsFindTheSameFileOrKeepTheCueSilent) {
    const Row& row = GetParam();
    Folders f(row.here);
    const std::vector<std::string> dataFolders{f.data.string()};
    const std::string expected = std::string(row.found) == "data" ? (f.data / "kal.mp3").string() : row.found;

    // The window's lookup (the desktop player reads what it finds).
    const auto found = findCueFile("kal.mp3", dataFolders);
    EXPECT_EQ(found.value_or(""), expected);
    EXPECT_EQ(found && readCueFile(*found).has_value(), !expected.empty());

    // The clip's: the cue decodes exactly when the window would sound it.
    std::vector<std::string> missing;
    const auto sounds = record::loadCueSounds(dataFolders, missing);
    EXPECT_EQ(sounds.count("kal.mp3"), expected.empty() ? 0u : 1u);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "kal.mp3"), expected.empty() ? 1 : 0);
    // The other four are nowhere here: silent in both.
    EXPECT_FALSE(findCueFile("sto.mp3", dataFolders).has_value());
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "sto.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, SoundLookup,
    ::testing::Values(Row{"CurrentFolderFirst", Here::Sound, "kal.mp3"},
                      Row{"ThenTheDataFolder", Here::Nothing, "data"},
                      Row{"AFifoHereIsSilentNotTheDataFoldersFile", Here::Fifo, ""},
                      Row{"AFolderHereIsSilent", Here::Folder, ""},
                      Row{"AnEmptyFileHereIsSilent", Here::Empty, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SoundLookup, DataFoldersAreBesideTheProgramAndInItsPrefixShare) {
    struct Case {
        const char* program;
        std::vector<std::string> folders;
    };
    for (const Case& c : {Case{"/usr/bin", {"/usr/bin", "/usr/share/kd"}},
                          Case{"/opt/kd/lib/kd/", {"/opt/kd/lib/kd", "/opt/kd/share/kd"}},
                          Case{"/home/me/kd/build/bin", {"/home/me/kd/build/bin", "/home/me/kd/build/share/kd"}},
                          Case{"/tmp/x", {"/tmp/x"}}})
        EXPECT_EQ(dataFoldersOf(c.program), c.folders) << c.program;
}

}  // namespace
}  // namespace kd::test
