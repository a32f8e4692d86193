// The notices and the title lights as painted: offscreen grabs of the window
// at chosen virtual times of seeded runs (seeds found with a headless search:
// 101 has a spear notice and the title flash from its first reach, 298 a
// premium ring, 110 the mini-character group, 182 the premium lamp). The
// model's state is checked first, so a change of the machine shows up as
// such and not as a puzzling pixel count.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/random.h"
#include "tests/view/support.h"
#include "view/geometry.h"
#include "view/main_window.h"

namespace kd::view {
namespace {

int countOf(const QImage& img, const QRect& r, QColor c) {
    int n = 0;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}
const QColor kSpear(0xE0, 0xA0, 0x00);
const QColor kRing(0xC0, 0x10, 0x10);
const QColor kCharacter(0xFF, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kLit(0x80, 0xFF, 0xFF);
const QColor kOff(0x00, 0x00, 0xFF);

// A seeded machine with its window, the driver paused: Start is clicked at
// virtual 0 and the clock moves only by at().
struct SeededWindow : WindowRig {
    explicit SeededWindow(std::uint64_t seed) : WindowRig(seed) { machine.clickStart(); }
    void at(Millis t) { machine.runUntil(t); }
    // The whole client area (buttons too), on a plain backdrop.
    QImage grab() {
        model.setBackground(nullptr);
        return whole();
    }
    int shownSpears() const {
        int n = 0;
        for (const PictureBox& s : model.Sun) n += s.visible;
        return n;
    }
    const PictureBox* shownSpear() const {
        for (const PictureBox& s : model.Sun)
            if (s.visible) return &s;
        return nullptr;
    }
    // Spears (the stores and the boxes' own copies) in one colour, rings in another.
    void paintNotices() {
        for (const PictureBox& s : model.Sun) paint(s.picture, kSpear);
        for (const Picture* p : model.Hre) paint(p, kSpear);
        for (const Picture* p : model.ame) paint(p, kRing);
    }
};

// The pixels of the one box on show differ from the same grab with it hidden:
// the real picture is painted, not only a test colour.
int realPicturePixels(SeededWindow& run, PictureBox& box) {
    const QImage shown = run.grab();
    run.model.setVisible(box, false);
    const QImage hidden = run.grab();
    run.model.setVisible(box, true);
    return countDiffering(shown, hidden, pixelRect(box.r));
}

TEST(Notices, SpearNoticeShowsOneSpearAtATimeForTwoSeconds) {
    SeededWindow run(101);
    run.paintNotices();
    run.at(3950);
    EXPECT_EQ(countOf(run.grab(), run.grab().rect(), kSpear), 0) << "no spear before the reach";

    for (Millis t : {4150, 4550, 5950}) {
        SCOPED_TRACE(t);
        run.at(t);
        ASSERT_TRUE(run.machine.timers().enabled(Stage::Sun1));
        ASSERT_EQ(run.shownSpears(), 1);
        const QImage img = run.grab();
        EXPECT_GT(countOf(img, pixelRect(run.shownSpear()->r), kSpear), 1000);
        EXPECT_EQ(countOf(img, img.rect(), kRing), 0) << "spears, not rings";
    }
    run.at(6100);
    EXPECT_EQ(run.shownSpears(), 0);
    EXPECT_EQ(countOf(run.grab(), run.grab().rect(), kSpear), 0) << "gone after two seconds";
}

TEST(Notices, PremiumRingShowsRingsNotSpears) {
    SeededWindow run(298);
    run.paintNotices();
    run.at(8950);
    ASSERT_TRUE(run.machine.timers().enabled(Stage::Sun1));
    ASSERT_EQ(run.model.Sun[0].picture, run.model.ame[0]);
    ASSERT_EQ(run.shownSpears(), 1);
    const QImage img = run.grab();
    EXPECT_GT(countOf(img, pixelRect(run.shownSpear()->r), kRing), 1000);
    EXPECT_EQ(countOf(img, img.rect(), kSpear), 0);

    auto& box = const_cast<PictureBox&>(*run.shownSpear());
    run.window.pictures().replace(box.picture, QImage());  // back to nothing painted for it
    EXPECT_EQ(countOf(run.grab(), pixelRect(box.r), kRing), 0) << "the ring pixels came from the ring";
}

TEST(Notices, MiniCharactersRunThroughTheClientArea) {
    SeededWindow run(110);
    for (const PictureBox& g : run.model.Gun) run.paint(g.picture, kCharacter);
    run.at(3950);
    const QRect client(0, 0, kClientWidthPx, kClientHeightPx);
    EXPECT_EQ(countOf(run.grab(), client, kCharacter), 0) << "at rest right of the window";

    // Half-way: 67 moves of 130 twips; every character is inside.
    run.at(4002 + 670 + 5);
    ASSERT_TRUE(run.machine.timers().enabled(Stage::Gungo));
    const QImage img = run.grab();
    for (const PictureBox& g : run.model.Gun) {
        SCOPED_TRACE(std::string(g.name));
        const QRect r = pixelRect(g.r);
        ASSERT_TRUE(client.contains(r)) << r.x() << "," << r.y();
        EXPECT_GT(countOf(img, r, kCharacter), r.width() * r.height() / 3);
    }

    run.at(4002 + 1340 + 20);
    EXPECT_FALSE(run.machine.timers().enabled(Stage::Gungo));
    EXPECT_EQ(countOf(run.grab(), client, kCharacter), 0) << "back at rest after the run";
}

// Each notice on show paints its own picture, not only a test colour.
TEST(Notices, EachNoticePaintsItsRealPicture) {
    struct Case {
        const char* name;
        std::uint64_t seed;
        Millis at;
        std::function<std::vector<PictureBox*>(Window&)> boxes;  // the boxes on show
        int minPixels;
    };
    const Case cases[] = {
        {"spear", 101, 4150,
         [](Window& w) {
             std::vector<PictureBox*> shown;
             for (PictureBox& s : w.Sun)
                 if (s.visible) shown.push_back(&s);
             return shown;
         },
         1000},
        {"mini-characters", 110, 4002 + 670 + 5,
         [](Window& w) {
             std::vector<PictureBox*> all;
             for (PictureBox& g : w.Gun) all.push_back(&g);
             return all;
         },
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeededWindow run(c.seed);
        run.at(c.at);
        const std::vector<PictureBox*> boxes = c.boxes(run.model);
        ASSERT_FALSE(boxes.empty());
        for (PictureBox* box : boxes) {
            SCOPED_TRACE(std::string(box->name));
            EXPECT_GT(realPicturePixels(run, *box), c.minPixels);
        }
    }
}

TEST(Notices, PremiumLampLightsTheLetterRedAndFlashesTheDisc) {
    SeededWindow run(182);
    const QRect letter = pixelRect(run.model.T.r);
    const QRect disc = pixelRect(run.model.T2.r);
    run.at(6950);
    QImage img = run.grab();
    EXPECT_EQ(countOf(img, letter, kRed), 0) << "black before the lamp";
    EXPECT_GT(countOf(img, disc, kGrey), 300);

    // Lit at 7002; the disc turns yellow at 7102, grey at 7202, ...
    int yellow = 0, grey = 0;
    for (Millis t = 7050; t <= 7450; t += 100) {
        SCOPED_TRACE(t);
        run.at(t);
        ASSERT_TRUE(run.machine.timers().enabled(Stage::Pre2));
        img = run.grab();
        EXPECT_GT(countOf(img, letter, kRed), 300);
        const bool isYellow = run.model.T2.fill == kLampYellow;
        EXPECT_GT(countOf(img, disc, isYellow ? kYellow : kGrey), 300);
        EXPECT_EQ(countOf(img, disc, isYellow ? kGrey : kYellow), 0);
        (isYellow ? yellow : grey) += 1;
    }
    EXPECT_EQ(yellow, 2);
    EXPECT_EQ(grey, 3);
}

TEST(Notices, TitleLabelsFlashAllTogetherDuringAReach) {
    SeededWindow run(101);
    run.at(4050);
    ASSERT_TRUE(run.machine.timers().enabled(Stage::Ttai2));
    bool seenLit = false, seenOff = false;
    for (Millis t = 4150; t <= 4450; t += 100) {
        SCOPED_TRACE(t);
        run.at(t);
        const bool lit = run.model.Tai[0].color == kTitleLit;
        const QImage img = run.grab();
        for (const Label& l : run.model.Tai) {
            SCOPED_TRACE(std::string(l.name));
            const QRect r = pixelRect(l.r);
            EXPECT_GT(countOf(img, r, lit ? kLit : kOff), 40);
            EXPECT_EQ(countOf(img, r, lit ? kOff : kLit), 0);
        }
        (lit ? seenLit : seenOff) = true;
    }
    EXPECT_TRUE(seenLit);
    EXPECT_TRUE(seenOff);
}

}  // namespace
}  // namespace kd::view
