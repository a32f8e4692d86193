// Gentle flashing on the real window, offscreen, seen as a display shows it:
// the canvas painted at every 60 Hz frame of a hand-moved wall clock, while
// seed 182's first game runs a spear notice, a super revival with the frames
// and the rainbow ring, the premium lamp, a jackpot and probability-change
// mode. Each widget's look is the colour of the pixels where nothing stands
// in front of it; a flash is a change there and back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "sim/gentle.h"
#include "tests/view/support.h"
#include "view/controls.h"
#include "view/geometry.h"

namespace kd::view {
namespace {

constexpr std::uint64_t kSeed = 182;
constexpr Millis kThrough = 31'000;  // virtual ms: the first game, its jackpot and the next start
constexpr double kFrameMs = 1000.0 / 60;

struct Stepper : WindowRig {
    Controls controls{window, session, &sound};
    std::vector<std::pair<Stage, Millis>> ticks;
    Stepper() : WindowRig(kSeed, Driver::Running) {
        QObject::connect(&window.driver(), &view::Driver::ticked,
                         [this](Stage s) { ticks.emplace_back(s, machine.now()); });
    }
    // The hand clock to wall time `ns`, running every tick due by then at its
    // own time, as the driver's timer would.
    void wallTo(std::int64_t ns) {
        for (;;) {
            const auto ev = machine.timers().next();
            if (!ev) break;
            const std::int64_t due = wallNs + (ev->due - driver().virtualNow()) * 1'000'000 / controls.speed();
            if (due > ns) break;
            wallNs = due;
            driver().wake();
        }
        wallNs = ns;
        driver().wake();
    }
};

struct Widget {
    std::string name;
    std::vector<QPoint> points;  // where nothing else ever stands in front of it
};

// Every widget of the window but the reels and the mini-characters (their
// pictures move; they do not light up), each with the pixels of its box that
// no button covers and no other widget in front of it covers, the reels and
// mini-characters aside: they grow, shrink and run, so what they cover is
// taken frame by frame (moversNow).
std::vector<Widget> watched(const Window& w) {
    std::vector<QRect> never;  // never seen through
    for (const Button* b : {&w.Start, &w.End, &w.Command1}) never.push_back(pixelRect(b->r).adjusted(-1, -1, 1, 1));

    std::vector<Widget> out;
    std::vector<QRect> front;  // boxes of the widgets met so far, front to back, the reels aside
    for (const WidgetRef& ref : w.stacking()) {
        const Rect r = std::visit([](const auto* x) { return x->r; }, ref);
        const std::string name(std::visit([](const auto* x) { return x->name; }, ref));
        const QRect box = pixelRect(r).intersected(QRect(0, 0, kClientWidthPx, kClientHeightPx));
        const bool picture = std::holds_alternative<const PictureBox*>(ref);
        const bool reel = picture && name.rfind("Waku(", 0) == 0, character = picture && name.rfind("Gun(", 0) == 0;
        if (!reel && !character && !box.isEmpty()) {
            Widget wd{name, {}};
            for (int y = box.top(); y <= box.bottom(); y += 2)
                for (int x = box.left(); x <= box.right(); x += 2) {
                    const QPoint p(x, y);
                    const auto covers = [&](const QRect& c) { return c.contains(p); };
                    if (std::none_of(never.begin(), never.end(), covers) && std::none_of(front.begin(), front.end(), covers))
                        wd.points.push_back(p);
                }
            if (!wd.points.empty()) out.push_back(std::move(wd));
        }
        if (!reel && !character) front.push_back(pixelRectOutward(r));
    }
    return out;
}

std::vector<QRect> moversNow(const Window& w) {
    std::vector<QRect> r;
    for (const PictureBox& b : w.Waku) r.push_back(pixelRectOutward(b.r).adjusted(-1, -1, 1, 1));
    for (const PictureBox& b : w.Gun) r.push_back(pixelRectOutward(b.r).adjusted(-1, -1, 1, 1));
    return r;
}

// A widget's pixels in a frame; those a reel or mini-character covers count
// as unseen.
struct Look {
    std::vector<QRgb> px;
    std::vector<bool> seen;
};
Look lookOf(const QImage& img, const Widget& w, const std::vector<QRect>& reels) {
    Look l;
    for (const QPoint& p : w.points) {
        l.px.push_back(img.pixel(p));
        l.seen.push_back(std::none_of(reels.begin(), reels.end(), [&](const QRect& c) { return c.contains(p); }));
    }
    return l;
}
// Changed where it was seen in both frames.
bool changed(const Look& a, const Look& b) {
    for (std::size_t i = 0; i < a.px.size(); ++i)
        if (a.seen[i] && b.seen[i] && a.px[i] != b.px[i]) return true;
    return false;
}

// The most changes of one widget's look in any one second of wall time.
int mostChangesInASecond(const std::vector<double>& at) {
    int most = 0;
    for (std::size_t i = 0, j = 0; j < at.size(); ++j) {
        while (at[j] - at[i] >= 1000) ++i;
        most = std::max(most, int(j - i + 1));
    }
    return most;
}

struct Seen {
    std::map<std::string, int> most;  // widget → most changes in a second
    std::vector<std::pair<Stage, Millis>> ticks;
};

Seen play(int speed, bool gentle) {
    QStandardPaths::setTestModeEnabled(true);  // settings under ~/.qttest
    QSettings(QStringLiteral("kd"), QStringLiteral("kd")).remove(QStringLiteral("gentleFlashing"));
    Stepper r;
    r.plain();  // a background change is no flash of a widget
    r.controls.setSpeed(speed);
    r.controls.setGentle(gentle);
    const std::vector<Widget> widgets = watched(r.model);
    r.driver().act([&r] { r.machine.clickStart(); });
    std::map<std::string, std::vector<double>> changes;
    std::map<std::string, Look> last;
    for (int frame = 0;; ++frame) {
        const double wallMs = frame * kFrameMs;
        if (wallMs * speed > double(kThrough)) break;
        r.wallTo(std::int64_t(wallMs * 1e6));
        const QImage img = r.canvas();
        const std::vector<QRect> reels = moversNow(r.model);
        for (const Widget& w : widgets) {
            Look look = lookOf(img, w, reels);
            if (frame > 0 && changed(last[w.name], look)) changes[w.name].push_back(wallMs);
            last[w.name] = std::move(look);
        }
    }
    Seen run;
    for (const Widget& w : widgets) run.most[w.name] = mostChangesInASecond(changes[w.name]);
    run.ticks = r.ticks;
    return run;
}

// In gentle mode no widget changes its look more than six times in any one
// second (three flashes, each on and off) at x1 or at x8; the machine runs
// the very same ticks as without it. By default the lights of this run do
// flash faster, so the measure sees them.
TEST(Gentle, NoWidgetFlashesMoreThanThreeTimesASecondAtAnySpeed) {
    struct Row {
        int speed;
        std::vector<std::string> fastByDefault;  // over six changes a second without gentle
    };
    for (const Row& row : {Row{1, {"Tai(0)", "Waku2(0)", "Waku2(2)", "T2"}},
                           Row{8, {"Tai(0)", "Waku2(0)", "T2", "niji(0)", "Kaku"}}}) {
        SCOPED_TRACE("x" + std::to_string(row.speed));
        const Seen plain = play(row.speed, false);
        const Seen gentle = play(row.speed, true);
        for (const std::string& name : row.fastByDefault) {
            ASSERT_TRUE(plain.most.count(name)) << name << " is not watched";
            EXPECT_GT(plain.most.at(name), 6) << name << " does not flash by default: the measure is blind";
        }
        for (const auto& [name, most] : gentle.most) {
            EXPECT_LE(most, 6) << name << " flashes in gentle mode";
            std::printf("x%d %-10s most changes in a second: %2d default, %2d gentle\n", row.speed, name.c_str(),
                        plain.most.at(name), most);
        }
        EXPECT_EQ(plain.ticks, gentle.ticks) << "gentle changed the machine's timeline";
    }
}

}  // namespace
}  // namespace kd::view

namespace kd::view {
namespace {

// A hold can begin with no change to the model: the jackpot's frames swap
// every 700 ms, gentle enough at x1 and too fast at x8. Sped up between two
// swaps, the window repaints the frames at once, held.
TEST(Gentle, AHoldThatBeginsWithASpeedChangeRepaintsItsLights) {
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("kd"), QStringLiteral("kd")).remove(QStringLiteral("gentleFlashing"));
    Stepper r;
    r.controls.setGentle(true);
    r.window.show();
    r.driver().act([&r] { r.machine.clickStart(); });
    const Millis jackpot = 17'000;  // seed 182's jackpot frames swap from 16702 on
    r.wallTo(std::int64_t(jackpot) * 1'000'000);
    ASSERT_TRUE(r.machine.timers().enabled(Stage::Hitiv2));
    QCoreApplication::processEvents();
    EXPECT_EQ(r.controls.shown().holds() & GentleView::kFrames, 0u) << "held at x1";
    // Every area the canvas paints from here on.
    struct Painted : QObject {
        QRegion all;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) all += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    r.window.canvas().installEventFilter(&painted);
    r.controls.setSpeed(8);
    QCoreApplication::processEvents();
    r.window.canvas().removeEventFilter(&painted);
    EXPECT_NE(r.controls.shown().holds() & GentleView::kFrames, 0u) << "not held at x8";
    for (const Label& f : r.model.Waku2)
        EXPECT_TRUE((QRegion(pixelRect(f.r)) - painted.all).isEmpty()) << f.name << " not repainted";
    r.window.hide();
}

}  // namespace
}  // namespace kd::view
