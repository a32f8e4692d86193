// The gentle filter's thresholds: a light is held while the stage that
// swaps it would flash more than three times a second at the face's speed,
// and shown as the machine sets it otherwise.
#include <gtest/gtest.h>

#include "sim/gentle.h"
#include "sim/session.h"

namespace kd {
namespace {

TEST(Gentle, HoldsALightOnlyWhereItsStageFlashesOverThreeTimesASecondAtTheSpeed) {
    struct Row {
        Stage stage;
        std::uint32_t hold;
        int slowestHeldSpeed;  // of 1, 2, 4, 8; 0: never held
    };
    const Row rows[] = {
        {Stage::Ttai2, GentleView::kTitle, 1},   // 100 ms: 5 a second at x1
        {Stage::Sp, GentleView::kFrames, 1},     // 70 ms: 7.1
        {Stage::Pre2, GentleView::kDisc, 1},     // 100 ms
        {Stage::Sun1, GentleView::kSpears, 1},   // 100 ms
        {Stage::Act1, GentleView::kRing, 2},     // 300 ms: 1.7 at x1, 3.3 at x2
        {Stage::Hitiv2, GentleView::kFrames, 8}, // 700 ms: 2.9 at x4, 5.7 at x8
        {Stage::Tkaku, GentleView::kPcLabel, 8}, // 1000 ms: 2 at x4, 4 at x8
        {Stage::Ttai, 0, 0},                     // the chase: a label lit one tick in seven
    };
    for (const Row& row : rows) {
        for (const int speed : {1, 2, 4, 8}) {
            SCOPED_TRACE(std::string(name(row.stage)) + " at x" + std::to_string(speed));
            Session s(1);
            GentleView view(s.machine());
            view.setSpeed(speed);
            s.machine().timers().enable(row.stage);
            const bool held = row.slowestHeldSpeed != 0 && speed >= row.slowestHeldSpeed;
            EXPECT_EQ(view.holds(), 0u) << "off holds nothing";
            view.setOn(true);
            EXPECT_EQ(view.holds(), held ? row.hold : 0u);
        }
    }
}

// What a held light shows, and that the model itself is left alone.
TEST(Gentle, AHeldLightShowsItsSteadyLookAndTheModelKeepsItsOwn) {
    Session s(1);
    Window& w = s.window();
    GentleView view(s.machine());
    view.setOn(true);
    view.setSpeed(8);
    for (Stage st : {Stage::Ttai2, Stage::Sp, Stage::Pre2, Stage::Sun1, Stage::Act1, Stage::Tkaku})
        s.machine().timers().enable(st);
    EXPECT_EQ(view.color(w.Tai[3]), kTitleLit);
    EXPECT_EQ(view.back(w.Waku2[1]), kFrameGreen);
    EXPECT_EQ(view.fill(w.T2), kLampYellow);
    for (const PictureBox& b : w.Sun) EXPECT_TRUE(view.visible(b)) << "all five spears, still";
    EXPECT_EQ(view.picture(w.niji0), w.niji[1]);
    EXPECT_TRUE(view.visible(w.Kaku));
    EXPECT_EQ(view.color(w.Date1[0]), w.Date1[0].color) << "a board label is never filtered";
    EXPECT_EQ(w.Tai[3].color, kTitleOff);
    EXPECT_FALSE(w.Sun[0].visible);
    EXPECT_EQ(w.T2.fill, kLampGrey);
}

}  // namespace
}  // namespace kd
