// The one writer of every file kd makes: whole or not at all, links
// followed, modes kept, several files replaced all or nothing, and nothing
// left behind by a signal that ends the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "sim/atomic_file.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

// Drives OutputSet against real files, in a temporary folder made and removed for each case. The
// order of calls is fixed: add the outputs, open, write, finishFiles, then commit, which puts the
// new files in place. Afterwards the tests read the contents back and list the whole folder, so a
// leftover temporary shows up as an unexpected name.
struct Folder {
    fs::path dir;
    Folder() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/kd-atomic-XXXXXX";
        dir = ::mkdtemp(name);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return (dir / name).string(); }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // when put() returns.
    void put(const std::string& name, const std::string& text) const { std::ofstream(at(name)) << text; }
    std::string read(const std::string& name) const {
        std::ifstream in(at(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A set, because a directory lists its entries in no fixed order. Names starting with a dot
    // are included.
    std::set<std::string> names() const {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    }
};

// Opens `paths` as outputs, writes "new <name>" into each and finishes them.
void writeAll(OutputSet& set, const Folder& f, const std::vector<std::string>& names) {
    std::vector<std::ostream*> streams;
    // The streams are handed out before open() but written to only after it has succeeded.
    for (const std::string& n : names) streams.push_back(&set.add("--" + n, f.at(n)));
    ASSERT_TRUE(set.open()) << set.error();
    for (std::size_t i = 0; i < names.size(); ++i) *streams[i] << "new " << names[i];
    ASSERT_TRUE(set.finishFiles()) << set.error();
}

TEST(AtomicFile, ALinkIsFollowedAndTheReplacedFileKeepsItsMode) {
    Folder f;
    f.put("real.csv", "old");
    ::chmod(f.at("real.csv").c_str(), 0600);
    // The target is relative and is resolved from the link's own folder, so it means the real.csv
    // next to it.
    fs::create_symlink("real.csv", f.at("link.csv"));
    {
        // The block ends the set's life before the folder is looked at, so the checks see what
        // remains after its destructor.
        OutputSet set;
        writeAll(set, f, {"link.csv"});
        ASSERT_TRUE(set.commit()) << set.error();
    }
    // is_symlink looks at the link itself; a rename onto link.csv would have put a plain file
    // there.
    EXPECT_TRUE(fs::is_symlink(f.at("link.csv"))) << "the link stays a link";
    EXPECT_EQ(f.read("real.csv"), "new link.csv");
    struct stat st {};
    ASSERT_EQ(::stat(f.at("real.csv").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(f.names(), (std::set<std::string>{"real.csv", "link.csv"})) << "no temporary left";
}

TEST(AtomicFile, AFailedRenameLeavesEveryOldFileAsItWas) {
    struct Case {
        const char* name;
        std::vector<std::string> outputs;  // a.csv and b.csv exist, c.csv is new
        int failing;  // which rename fails
    };
    const std::vector<std::string> three{"a.csv", "b.csv", "c.csv"}, two{"a.csv", "b.csv"};
    // Renames are counted from 1. With three outputs and the third failing, a.csv and b.csv have
    // already been replaced, so both old texts must come back and c.csv must not appear.
    for (const Case& c : {Case{"the first", three, 1}, Case{"the second", three, 2},
                          Case{"the third, a new file", three, 3}, Case{"the second of two", two, 2}}) {
        Folder f;
        f.put("a.csv", "old a");
        f.put("b.csv", "old b");
        {
            OutputSet set;
            writeAll(set, f, c.outputs);
            // Set after the files are finished, so that commit() is the step that fails.
            set.failRenameForTest(c.failing);
            EXPECT_FALSE(set.commit()) << c.name;
            EXPECT_NE(set.error().find("cannot write"), std::string::npos) << c.name;
        }
        EXPECT_EQ(f.read("a.csv"), "old a") << c.name;
        EXPECT_EQ(f.read("b.csv"), "old b") << c.name;
        EXPECT_EQ(f.names(), (std::set<std::string>{"a.csv", "b.csv"})) << c.name << ": nothing else left";
    }
}

TEST(AtomicFile, AllRenamedTogetherLeaveNoSecondNames) {
    Folder f;
    f.put("a.csv", "old a");
    {
        OutputSet set;
        // a.csv replaces an old file while b.csv is new, so one commit covers both kinds.
        writeAll(set, f, {"a.csv", "b.csv"});
        ASSERT_TRUE(set.commit()) << set.error();
    }
    EXPECT_EQ(f.read("a.csv"), "new a.csv");
    EXPECT_EQ(f.read("b.csv"), "new b.csv");
    EXPECT_EQ(f.names(), (std::set<std::string>{"a.csv", "b.csv"}));
}

TEST(AtomicFile, AnOutputWrittenByNameIsAPlainFileRenamedIntoPlace) {
    Folder f;
    OutputSet set;
    const int clip = set.addByName("--record", f.at("clip.mp4"));
    ASSERT_TRUE(set.open()) << set.error();
    // The index from addByName leads to the path to write to, which exists for use only after
    // open(). This stream too is closed before finishFiles().
    std::ofstream(set.temporary(clip)) << "frames";
    ASSERT_TRUE(set.finishFiles()) << set.error();
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_EQ(f.read("clip.mp4"), "frames");

    OutputSet device;
    // A character device cannot be replaced by a rename, so it is refused at open(), before
    // anything is written.
    device.addByName("--record", "/dev/null");
    EXPECT_FALSE(device.open());
    EXPECT_NE(device.error().find("not a regular file"), std::string::npos) << device.error();
}

TEST(AtomicFile, ASignalThatEndsTheProgramLeavesNothingBehind) {
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
        Folder f;
        f.put("kept.csv", "old");
        // The signal has to end a whole process, so a child takes it and the test looks at the
        // folder afterwards.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(STDERR_FILENO);  // "kd: interrupted" is not this test's output
            OutputSet set;
            std::ostream& a = set.add("--csv", f.at("kept.csv"));
            set.addByName("--record", f.at("clip.webm"));
            // The child leaves only through _exit, which runs no destructors: Folder's would
            // delete the folder the parent is about to check. Codes 99 (open failed) and 98 (the
            // signal was survived) both fail the WIFSIGNALED check below.
            if (!set.open()) ::_exit(99);
            // Leaves the output half done, written to but neither finished nor committed, when the
            // signal arrives.
            a << std::string(100000, 'x');
            ::raise(sig);
            ::_exit(98);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // True only for a process killed by a signal; a handler that cleaned up and then called
        // exit would fail here.
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig) << ": status " << status;
        EXPECT_EQ(WTERMSIG(status), sig) << "ends as by the signal itself";
        // Neither clip.webm nor a temporary of either output may remain.
        EXPECT_EQ(f.names(), (std::set<std::string>{"kept.csv"})) << strsignal(sig);
        EXPECT_EQ(f.read("kept.csv"), "old") << strsignal(sig);
    }
}

}  // namespace
}  // namespace kd
