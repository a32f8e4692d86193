// The progress bar of clips and studies: one line that never reaches a
// terminal's last column, with the time taken and left, drawn in place, at
// most ten times a second, and erased at the end. A fake clock: no waiting.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/progress.h"

namespace kd {
namespace {

struct LineRow {
    const char* name;
    Progress::Settings settings;
    std::int64_t done;
    double elapsed;
    const char* expected;
};

void PrintTo(const LineRow& r, std::ostream* os) { *os << r.name; }

class ProgressLine : public ::testing::TestWithParam<LineRow> {};

// size() counts bytes, which equals columns here because the expected lines are plain ASCII. At 80
// columns the limit is 79, and the bar gets whatever room the other text leaves.
TEST_P(ProgressLine, FitsBeforeTheLastColumnAndSaysTimeTakenAndLeft) {
    const LineRow& r = GetParam();
    const std::string l = Progress::line(r.settings, r.done, r.elapsed);
    EXPECT_EQ(l, r.expected);
    EXPECT_LE(l.size(), std::size_t(r.settings.columns - 1)) << l;
}

// The 1.0 / 60 is seconds of clip per frame and gives the speed: 270 frames are 4.5 s, made in
// 2.25 s, so 2.0x. The time left scales the time taken: 2.25 * 810 / 270 = 6.75 s, shown as 0:07.
// With 0, as in kStudy, no speed is shown.
const Progress::Settings kClip{"recording", "frames", 1080, 1.0 / 60, 1, 80};
const Progress::Settings kHourClip{"recording", "frames", 216000, 1.0 / 60, 1, 80};
const Progress::Settings kStudy{"study", "runs", 1000, 0, 1, 80};
const Progress::Settings kNarrow{"recording", "frames", 216000, 1.0 / 60, 1, 40};

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgressLine,
    ::testing::Values(
        LineRow{"ClipAQuarterDoneAtTwiceRealTime", kClip, 270, 2.25,
                "kd: recording [####--------------] 270/1080 frames 2.0x 0:02 elapsed, 0:07 left"},
        LineRow{"ClipDoneSaysNoTimeLeft", kClip, 1080, 9.0,
                "kd: recording [############################] 1080/1080 frames 2.0x 0:09 elapsed"},
        LineRow{"HourLongClipShortensTheBar", kHourClip, 54000, 1800,
                "kd: recording [##--------] 54000/216000 frames 0.5x 30:00 elapsed, 1:30:00 left"},
        LineRow{"StudyHasNoSpeed", kStudy, 250, 10,
                "kd: study [#######----------------------] 250/1000 runs 0:10 elapsed, 0:30 left"},
        LineRow{"NarrowTerminalCutsTheLine", kNarrow, 54000, 1800, "kd: recording [] 54000/216000 frames 0."}),
    [](const auto& row) { return std::string(row.param.name); });

// A fake steady clock the test moves by hand.
struct FakeClock {
    // Starting away from zero shows that elapsed time is counted from the bar's construction, not
    // read straight off the clock.
    double now = 100;
    Progress::Clock clock() {
        // The lambda keeps a pointer to this object, so the clock must outlive every Progress that
        // uses it.
        return [this] { return now; };
    }
};

TEST(Progress, NothingBeforeTheDelayThenRedrawsInPlaceTenTimesASecondAndErasesAtTheEnd) {
    std::ostringstream out;
    FakeClock c;
    {
        // The inner block makes the destructor run before the output is read, as the erasing
        // happens there.
        Progress p(out, kStudy, true, c.clock());
        c.now += 0.5;
        p.update(1);
        EXPECT_EQ(out.str(), "") << "a run under a second draws nothing";
        c.now += 0.6;
        p.update(2);
        // Draws are spaced from the last one shown, at 1.10 s. This update at 1.15 s is dropped,
        // the one at 1.21 s is 0.11 s later and drawn, and the one at 1.22 s passes only because
        // it reaches the total.
        c.now += 0.05;
        p.update(3);  // too soon after the last
        c.now += 0.06;
        p.update(4);
        c.now += 0.01;
        p.update(1000);  // the last one always shows
    }
    const std::string s = out.str();
    EXPECT_EQ(s.find('\n'), std::string::npos) << "no new line: every draw starts with a carriage return";
    EXPECT_NE(s.find(" 2/1000 runs"), std::string::npos);
    EXPECT_EQ(s.find(" 3/1000 runs"), std::string::npos);
    EXPECT_NE(s.find(" 4/1000 runs"), std::string::npos);
    EXPECT_NE(s.find(" 1000/1000 runs"), std::string::npos);
    ASSERT_GE(s.size(), 4u);
    // The carriage return goes back to the first column and the escape sequence clears from there
    // to the end of the line.
    EXPECT_EQ(s.substr(s.size() - 4), "\r\033[K") << "erased at the end";
}

TEST(Progress, NotATerminalDrawsNothing) {
    std::ostringstream out;
    FakeClock c;
    {
        // Five seconds is well past the delay, so only the false keeps the output empty. Neither
        // end() nor the destructor after it may write even the erase sequence.
        Progress p(out, kClip, false, c.clock());
        c.now += 5;
        p.update(500);
        p.end();
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kd
