// The play controls and the data lamp on the real window, offscreen. The
// driver runs on a wall clock moved by hand: each step moves it exactly to
// the next due tick (at the current speed) and wakes the driver, so the
// window's own real-time path runs with no sleeping and no real timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "stats/game_log.h"
#include "app/options.h"
#include "sim/run.h"
#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "tests/view/support.h"
#include "host/sound/system_cues.h"
#include "sim/gentle.h"
#include "machine/machine.h"
#include "machine/rules.h"
#include "machine/random.h"
#include "model/board.h"
#include "view/controls.h"
#include "view/data_lamp.h"
#include "view/geometry.h"
#include "view/main_window.h"

namespace kd::view {
namespace {

struct Tick {
    Stage stage;
    Millis virtualMs;
    std::int64_t wallNs;  // the hand clock when it ran
    bool operator==(const Tick&) const = default;
};

struct Rig : WindowRig {
    Controls controls{window, session, &sound};
    std::vector<Tick> ticks;  // every tick the driver ran, idle poll checks left out

    explicit Rig(std::uint64_t seed = 1) : WindowRig(seed, Driver::Running) {
        QObject::connect(&window.driver(), &view::Driver::ticked,
                         [this](Stage s) { ticks.push_back({s, machine.now(), wallNs}); });
    }
    void start() { window.startButton().click(); }  // as the player does: the menu learns of it
    // The hand clock to the next due tick, exactly; false when none is due by `limit`.
    bool step(Millis limit = std::numeric_limits<Millis>::max()) {
        const auto ev = machine.timers().next();
        if (!ev || ev->due > limit) return false;
        wallNs += (ev->due - driver().virtualNow()) * 1'000'000 / controls.speed();
        driver().wake();
        return true;
    }
    void runTo(Millis t) {
        while (step(t)) {
        }
        wallNs += (t - driver().virtualNow()) * 1'000'000 / controls.speed();
        driver().wake();
    }
    // Until game n+1 is armed, as the headless run stops.
    void playGames(std::int64_t n, const std::function<void(Stage)>& each = {}) {
        for (;;) {
            const auto ev = machine.timers().next();
            ASSERT_TRUE(ev);
            // Game n has ended once the next one is armed (it may tie with
            // another stage, so it need not come first).
            if (machine.timers().enabled(Stage::Timer8) && count(model, row::TotalSpins) == n) return;
            const std::size_t before = ticks.size();
            step();
            if (each)
                for (std::size_t i = before; i < ticks.size(); ++i) each(ticks[i].stage);
        }
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* to = nullptr) {
        QTest::keyClick(to ? to : &window, Qt::Key(k), mods);
    }
};

// ---- gentle on the eyes ----

// Seed 101 reaches at about 4 s and flashes the title every 100 ms. Painted
// at four flash ticks: by default the seven labels swap lit and dark
// together; after G they hold lit (the rule is the core's, the window only
// paints it), the machine's ticks are the same, and the choice is there
// again in the next run of the window.
TEST(Controls, GHoldsTheTitleFlashLitAndIsRememberedBetweenRuns) {
    QStandardPaths::setTestModeEnabled(true);  // settings under ~/.qttest
    QSettings(QStringLiteral("kd"), QStringLiteral("kd")).remove(QStringLiteral("gentleFlashing"));
    const QColor lit(0x80, 0xFF, 0xFF), dark(0x00, 0x00, 0xFF);
    const auto countOf = [](const QImage& img, const QRect& r, QColor c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, y) == c;
        return n;
    };
    std::vector<std::vector<Tick>> runs;
    for (const bool gentle : {false, true}) {
        SCOPED_TRACE(gentle ? "gentle" : "default");
        Rig r(101);
        EXPECT_FALSE(r.controls.gentle()) << "gentle before it was ever chosen";
        if (gentle) r.key(Qt::Key_G);
        EXPECT_EQ(r.controls.gentle(), gentle);
        r.start();
        r.runTo(4050);
        ASSERT_TRUE(titleFlashing(r.machine));
        int litFrames = 0, darkFrames = 0;
        for (Millis t = 4150; t <= 4450; t += 100) {
            SCOPED_TRACE(t);
            r.runTo(t);
            const QImage img = r.whole();
            int litPx = 0, darkPx = 0;
            for (const Label& l : r.model.Tai) {
                litPx += countOf(img, pixelRect(l.r), lit);
                darkPx += countOf(img, pixelRect(l.r), dark);
            }
            ASSERT_TRUE(litPx == 0 || darkPx == 0) << litPx << " lit and " << darkPx << " dark pixels at once";
            (litPx > 0 ? litFrames : darkFrames) += 1;
        }
        EXPECT_EQ(litFrames, gentle ? 4 : 2);
        EXPECT_EQ(darkFrames, gentle ? 0 : 2);
        runs.push_back(r.ticks);
    }
    EXPECT_EQ(runs[0], runs[1]) << "gentle changed the machine's ticks";
    {
        Rig again(101);
        EXPECT_TRUE(again.controls.gentle()) << "not remembered";
        again.key(Qt::Key_G);
    }
    Rig third(101);
    EXPECT_FALSE(third.controls.gentle()) << "turning it off was not remembered";
}

// ---- pause ----

// Paused, nothing ticks however long the wall clock runs; resumed, every
// countdown goes on with the time it had left: the run is the unpaused run,
// shifted by the length of the pause.
TEST(Controls, SpacePausesTheMachineAndResumingKeepsEveryCountdown) {
    constexpr Millis kPauseAt = 2500;  // 1000 ms into Timer4's 1700 ms after Timer8 at 1500
    constexpr std::int64_t kPauseNs = 3'600'000'000'000;  // an hour
    Rig plain(4);
    plain.start();
    plain.runTo(9000);

    Rig r(4);
    r.start();
    r.runTo(kPauseAt);
    const std::size_t before = r.ticks.size();
    r.key(Qt::Key_Space);
    EXPECT_TRUE(r.controls.paused());
    EXPECT_TRUE(r.driver().paused());
    EXPECT_TRUE(r.sound.paused) << "the cues hold where they are";
    EXPECT_FALSE(r.driver().armed()) << "no timer while paused";
    r.wallNs += kPauseNs;
    r.driver().wake();  // a stray wake-up runs nothing
    EXPECT_EQ(r.ticks.size(), before);
    EXPECT_EQ(r.driver().virtualNow(), kPauseAt);
    const std::int64_t resumedAt = r.wallNs;
    r.key(Qt::Key_Space);
    EXPECT_FALSE(r.controls.paused());
    EXPECT_FALSE(r.sound.paused);
    r.runTo(9000);

    std::vector<Tick> shifted = r.ticks;
    for (Tick& t : shifted)
        if (t.virtualMs > kPauseAt) t.wallNs -= kPauseNs;
    EXPECT_EQ(shifted, plain.ticks);
    const auto timer4 = std::find_if(r.ticks.begin(), r.ticks.end(), [](const Tick& t) { return t.stage == Stage::Timer4; });
    ASSERT_NE(timer4, r.ticks.end());
    EXPECT_EQ(timer4->virtualMs, 3200);
    EXPECT_EQ(timer4->wallNs - resumedAt, 700'000'000) << "the left reel stops 700 ms after resuming";
}

// ---- speed ----

TEST(Controls, PlusAndMinusStepTheSpeedAndSoundIsSkippedAboveTwo) {
    Rig r;
    struct Case {
        int key;
        int speed;
        bool soundMuted;
    };
    const Case cases[] = {{'+', 2, false}, {'+', 4, true},  {'=', 8, true},  {'+', 8, true},
                          {'-', 4, true},  {'-', 2, false}, {'_', 1, false}, {'-', 1, false}};
    for (const Case& c : cases) {
        r.key(c.key == '+' ? Qt::Key_Plus : c.key == '=' ? Qt::Key_Equal : c.key == '_' ? Qt::Key_Underscore : Qt::Key_Minus);
        EXPECT_EQ(r.controls.speed(), c.speed) << char(c.key);
        EXPECT_EQ(r.driver().speed(), c.speed);
        EXPECT_EQ(r.sound.muted, c.soundMuted) << "at x" << c.speed;
        EXPECT_FALSE(r.controls.muted()) << "the speed does not flip the mute switch";
    }
}

// One game's timeline on the wall clock is the virtual one divided by the
// speed; what happens in it does not change.
TEST(Controls, AtFourTimesAGameTakesAQuarterOfTheWallTime) {
    auto firstGames = [](int speed) {
        Rig r(2);
        r.controls.setSpeed(speed);
        r.start();
        if (speed == 4) {
            EXPECT_EQ(r.driver().armedForMs(), 375) << "Timer8's 1500 ms at x4";
        }
        r.playGames(3);
        return r.ticks;
    };
    const std::vector<Tick> x1 = firstGames(1), x4 = firstGames(4);
    ASSERT_EQ(x1.size(), x4.size());
    std::vector<std::int64_t> starts1, starts4;
    for (std::size_t i = 0; i < x1.size(); ++i) {
        ASSERT_EQ(x1[i].stage, x4[i].stage) << i;
        ASSERT_EQ(x1[i].virtualMs, x4[i].virtualMs) << i;
        EXPECT_EQ(x1[i].wallNs, x1[i].virtualMs * 1'000'000);
        EXPECT_EQ(x4[i].wallNs * 4, x4[i].virtualMs * 1'000'000) << i;
        if (x1[i].stage == Stage::Timer8) {
            starts1.push_back(x1[i].wallNs);
            starts4.push_back(x4[i].wallNs);
        }
    }
    ASSERT_EQ(starts1.size(), 3u);
    for (std::size_t g = 0; g + 1 < starts1.size(); ++g)
        EXPECT_EQ((starts4[g + 1] - starts4[g]) * 4, starts1[g + 1] - starts1[g]) << "game " << g + 1;
}

// ---- keys, menu, marks ----

TEST(Controls, KeysToggleTheLampTheMuteAndOpenTheReadMe) {
    {
        Rig r;
        RecordingDesktop& desktop = r.desktop;
        r.window.show();
        EXPECT_FALSE(r.controls.lampVisible());
        r.key(Qt::Key_D);
        EXPECT_TRUE(r.controls.lampVisible());
        EXPECT_TRUE(r.controls.lamp().isWindow());
        EXPECT_FALSE(r.controls.lamp().isModal());
        r.key(Qt::Key_D, Qt::NoModifier, &r.controls.lamp());
        EXPECT_FALSE(r.controls.lampVisible()) << "D works from the lamp as well";

        r.key(Qt::Key_M);
        EXPECT_TRUE(r.controls.muted());
        EXPECT_TRUE(r.sound.muted);
        EXPECT_TRUE(r.controls.marks().isVisible());
        r.key(Qt::Key_M);
        EXPECT_FALSE(r.controls.muted());
        EXPECT_FALSE(r.sound.muted);
        EXPECT_FALSE(r.controls.marks().isVisible());

        r.key(Qt::Key_F1);
        ASSERT_EQ(desktop.opened.size(), 1u);
        EXPECT_EQ(desktop.opened[0], "/opt/kd/お読みくださいk.txt");

        r.key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_FALSE(r.controls.lampVisible()) << "Ctrl+D is not D";
    }
}

// Beside the window where the screen has room; where it has not, never over
// the buttons.
TEST(Controls, TheLampOpensBesideTheWindowClearOfItsButtons) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int left : {0, 40, screen.width() - kClientWidthPx - DataLampPanel::kWidth - 20, screen.width() - kClientWidthPx}) {
        Rig rig;
        rig.window.move(left, 0);
        rig.window.show();
        rig.controls.setLampVisible(true);
        const QRect lamp = rig.controls.lamp().frameGeometry();
        const QRect main = rig.window.frameGeometry();
        if (screen.right() - main.right() >= lamp.width() + 8 || main.left() - screen.left() >= lamp.width() + 8) {
            EXPECT_FALSE(lamp.intersects(main)) << "left " << left;
        }
        for (QPushButton* b : {&rig.window.startButton(), &rig.window.endButton(), &rig.window.command1Button()})
            EXPECT_FALSE(lamp.intersects(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << "left " << left;
    }
}

// Before Start there is nothing to pause: Space leaves Start as it is, so
// Start always starts. A button reached with Tab takes Space and Enter as
// buttons do, and Escape gives the keys back.
TEST(Controls, SpacePausesUnlessTabFocusedAButtonWhichSpaceOrEnterThenClicks) {
    struct Case {
        const char* name;
        int tabs;  // Tab presses before the key
        int key;
        bool paused;
        bool started;
    };
    const std::vector<Case> cases = {
        {"Space with no button focused, before Start", 0, Qt::Key_Space, false, false},
        {"Tab to Start, Space", 1, Qt::Key_Space, false, true},
        {"Tab to Start, Enter", 1, Qt::Key_Return, false, true},
        {"Tab to Start, keypad Enter", 1, Qt::Key_Enter, false, true},
    };
    for (const Case& c : cases) {
        Rig r;
        r.window.show();
        r.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&r.window)) << c.name;
        EXPECT_FALSE(qobject_cast<QPushButton*>(QApplication::focusWidget())) << c.name << ": a button has the focus at start";
        for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (c.tabs) {
            ASSERT_EQ(QApplication::focusWidget(), &r.window.startButton()) << c.name;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key));
        EXPECT_EQ(r.controls.paused(), c.paused) << c.name;
        EXPECT_EQ(r.machine.timers().enabled(Stage::Timer8), c.started) << c.name;
        if (c.started) {
            EXPECT_NE(QApplication::focusWidget(), &r.window.endButton()) << c.name << ": the focus slid on to End";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_TRUE(r.controls.paused()) << c.name << ": Space pauses once Start has gone grey";
        }
    }
    Rig r;
    r.window.show();
    r.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&r.window));
    r.start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(r.controls.paused()) << "Escape hands Space back to the machine";
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(&r.window, &repeat);
    EXPECT_TRUE(r.controls.paused()) << "a held key does not flicker";
}

// A button reached with Tab shows it: a ring two pixels wide all round,
// in a colour that stands out on the button's face; none before.
TEST(Controls, AButtonReachedWithTabShowsARingTwoPixelsWide) {
    Rig r;
    r.window.show();
    r.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&r.window));
    QPushButton& start = r.window.startButton();
    auto ringPixels = [&] {
        const QImage img = start.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0x0050C8u;
        return n;
    };
    EXPECT_EQ(ringPixels(), 0) << "no ring before Tab";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &start);
    const int perimeter = 2 * (start.width() - 6) + 2 * (start.height() - 6);
    EXPECT_GE(ringPixels(), 2 * perimeter * 9 / 10) << "a ring two pixels wide";
    const QImage face = start.grab().toImage();
    const QColor middle = face.pixelColor(face.width() / 2, 8);
    auto lum = [](QColor c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
    EXPECT_GT(std::abs(lum(middle) - lum(QColor(0x00, 0x50, 0xC8))), 0.4) << "the ring stands out on the face";
}

// End, the close box and Ctrl+Q each end the event loop with status 0, in
// the middle of a game.
TEST(Controls, EveryWayToQuitEndsTheLoopWithStatusZero) {
    struct Way {
        const char* name;
        std::function<void(Rig&)> quit;
    };
    const Way ways[] = {
        {"End", [](Rig& r) { r.window.endButton().click(); }},
        {"the close box", [](Rig& r) { r.window.close(); }},
        {"Ctrl+Q", [](Rig& r) { r.key(Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Rig r;
        r.window.show();
        r.start();
        r.runTo(5000);
        QTimer::singleShot(0, &r.window, [&] { way.quit(r); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
}

TEST(Controls, TheRightClickMenuListsEveryKeyAndTogglesTheLamp) {
    Rig r;
    r.window.show();
    const QPoint at(300, 400);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, r.window.canvas().mapToGlobal(at));
    QCoreApplication::sendEvent(&r.window.canvas(), &e);
    QMenu& menu = r.controls.menu();
    EXPECT_TRUE(menu.isVisible());
    QStringList keys;
    QAction* lamp = nullptr;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        keys << a->shortcut().toString(QKeySequence::PortableText);
        if (a->shortcut() == QKeySequence(Qt::Key_D)) lamp = a;
        // The very action each window holds: one per control.
        EXPECT_TRUE(r.window.actions().contains(a)) << a->text().toStdString();
        EXPECT_TRUE(r.controls.lamp().actions().contains(a)) << a->text().toStdString();
    }
    EXPECT_EQ(keys, (QStringList{"D", "Space", "+", "-", "M", "G", "Z", "F1", "Ctrl+Q"}));
    ASSERT_TRUE(lamp);
    menu.hide();
    lamp->trigger();
    EXPECT_TRUE(r.controls.lampVisible());
    QCoreApplication::sendEvent(&r.window.canvas(), &e);
    EXPECT_TRUE(lamp->isChecked());
    menu.hide();
}

// The speed items name the speed they go to; at either end the item that
// cannot go further is grey.
TEST(Controls, TheSpeedItemsNameTheSpeedTheyGoTo) {
    Rig r;
    QAction* faster = nullptr;
    QAction* slower = nullptr;
    for (QAction* a : r.controls.actions()) {
        if (a->shortcut() == QKeySequence(Qt::Key_Plus)) faster = a;
        if (a->shortcut() == QKeySequence(Qt::Key_Minus)) slower = a;
    }
    ASSERT_TRUE(faster && slower);
    struct Row {
        const char* name;
        int speed;
        const char* faster;
        const char* slower;
        bool canGoFaster, canGoSlower;
    };
    const Row rows[] = {
        {"x1", 1, "速く  Faster (×2)", "遅く  Slower", true, false},
        {"x2", 2, "速く  Faster (×4)", "遅く  Slower (×1)", true, true},
        {"x4", 4, "速く  Faster (×8)", "遅く  Slower (×2)", true, true},
        {"x8", 8, "速く  Faster", "遅く  Slower (×4)", false, true},
    };
    for (const Row& row : rows) {
        r.controls.setSpeed(row.speed);
        EXPECT_EQ(faster->text(), QString::fromUtf8(row.faster)) << row.name;
        EXPECT_EQ(slower->text(), QString::fromUtf8(row.slower)) << row.name;
        EXPECT_EQ(faster->isEnabled(), row.canGoFaster) << row.name;
        EXPECT_EQ(slower->isEnabled(), row.canGoSlower) << row.name;
    }
    r.controls.setSpeed(2);
    faster->trigger();
    EXPECT_EQ(r.controls.speed(), 4) << "Faster (×4) goes to x4";
}

// --help lists every control's keys and what it does, as the menu says it.
TEST(Controls, HelpListsEveryKeyOfTheMenu) {
    Rig r;
    const QString help = QString::fromStdString(helpText());
    const qsizetype keysAt = help.indexOf(QStringLiteral("window keys:"));
    ASSERT_GE(keysAt, 0) << helpText();
    const QStringList lines = help.mid(keysAt).split(QLatin1Char('\n'));
    for (QAction* a : r.controls.actions()) {
        const QString key = a->shortcut().toString(QKeySequence::PortableText);
        // The English half of the menu text, without the speed it goes to.
        const QString what = a->text().section(QStringLiteral("  "), 1).section(QStringLiteral(" ("), 0, 0);
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(QStringLiteral("  ") + key + QLatin1Char(' ')) && l.contains(what, Qt::CaseInsensitive);
        });
        EXPECT_TRUE(listed) << key.toStdString() << " " << what.toStdString() << "\n" << helpText();
    }
}

// A window whose keys were never pressed looks exactly like the machine
// alone; the marks change only their corner, and go again.
TEST(Controls, NothingShowsUntilUsedAndTheMarksKeepToTheirCorner) {
    WindowRig bare;  // no controls
    const QImage plain = bare.whole();

    Rig r;
    EXPECT_EQ(r.whole(), plain);
    const QRect corner = StatusMarks::area();
    for (auto [key, mods] : {std::pair{Qt::Key_M, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Plus, Qt::ShiftModifier}}) {
        r.key(key, mods);
        const QImage marked = r.whole();
        EXPECT_GT(countDiffering(marked, plain, corner), 40) << "a mark shows after key " << key;
        EXPECT_EQ(countDiffering(marked, plain, marked.rect()), countDiffering(marked, plain, corner));
    }
    r.key(Qt::Key_M);
    r.key(Qt::Key_Space);
    r.key(Qt::Key_Minus);
    EXPECT_EQ(r.whole(), plain) << "back to the machine alone";
}

// With no sound device the corner says "音なし no sound", whatever the mute
// and speed; it goes once a device is there, and says nothing while the
// first open is still being tried.
TEST(Controls, NoSoundDeviceIsMarkedInTheCornerUntilOneComes) {
    WindowRig bare;
    const QImage plain = bare.whole();
    const QRect corner = StatusMarks::area();
    Rig r;
    struct Case {
        const char* name;
        SystemCues::Device device;
        bool marked;
    };
    const Case cases[] = {
        {"trying", SystemCues::Device::Trying, false},
        {"missing", SystemCues::Device::Missing, true},
        {"open again", SystemCues::Device::Open, false},
        {"missing again", SystemCues::Device::Missing, true},
    };
    QImage marked;
    for (const Case& c : cases) {
        r.sound.present = c.device;
        r.controls.deviceChanged();
        EXPECT_EQ(!r.controls.marks().isHidden(), c.marked) << c.name;
        const QImage shot = r.whole();
        if (!c.marked) {
            EXPECT_EQ(shot, plain) << c.name;
            continue;
        }
        marked = shot;
        EXPECT_EQ(countDiffering(shot, plain, shot.rect()), countDiffering(shot, plain, corner)) << c.name;
        // Letters, not only the pill: many bright pixels, and the pill whole
        // inside the corner (its left column untouched).
        int bright = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x) bright += shot.pixelColor(x, y).lightness() > 200;
        EXPECT_GT(bright, 60) << c.name;
        EXPECT_EQ(countDiffering(shot, plain, QRect(corner.left(), corner.top(), 1, corner.height())), 0) << c.name;
    }
    // Muting adds nothing: the speaker's place is taken.
    r.key(Qt::Key_M);
    EXPECT_EQ(r.whole(), marked) << "muted without a device";
}

TEST(Controls, TheMarksCornerCoversNoWidgetOfTheMachine) {
    Window model;
    const QRect corner = StatusMarks::area();
    EXPECT_TRUE(QRect(0, 0, kClientWidthPx, kClientHeightPx).contains(corner));
    for (const WidgetRef& ref : model.stacking()) {
        std::visit(
            [&](const auto* w) {
                QRect r = pixelRect(w->r);
                // The mini-characters run across the whole width.
                if (w->name.substr(0, 3) == "Gun") r = QRect(0, r.top(), kClientWidthPx, r.height());
                EXPECT_FALSE(r.intersects(corner)) << w->name;
            },
            ref);
    }
    for (const Button* b : {&model.Start, &model.End, &model.Command1})
        EXPECT_FALSE(pixelRect(b->r).intersects(corner)) << b->name;
}

// ---- the data lamp ----

TEST(DataLamp, FiguresEqualTheBoardAtEveryGameStartAndJackpotEnd) {
    Rig r(5);
    r.controls.setLampVisible(true);
    r.start();
    using F = DataLampPanel::Figure;
    const DataLampPanel& lamp = r.controls.lamp();
    int checked = 0, pcSeen = 0;
    r.playGames(400, [&](Stage s) {
        if (s != Stage::Timer8 && s != Stage::Hitiv3 && s != Stage::Tkaku2) return;
        ++checked;
        auto board = [&](int row) { return QString::fromStdString(r.model.Date1[row].text); };
        ASSERT_EQ(lamp.text(F::CurrentSpins), board(row::CurrentSpins)) << checked;
        ASSERT_EQ(lamp.text(F::TotalSpins), board(row::TotalSpins));
        ASSERT_EQ(lamp.text(F::PcHits), board(row::PcHits));
        ASSERT_EQ(lamp.text(F::OrdinaryHits), board(row::OrdinaryHits));
        ASSERT_EQ(lamp.text(F::Relotteries), board(row::Relotteries));
        ASSERT_EQ(lamp.text(F::Mode), r.machine.pcMode() ? QStringLiteral("確変中") : QStringLiteral("通常"));
        // The streak row shows the model's streak figures.
        const LampFigures& fig = r.controls.lampModel().figures();
        ASSERT_EQ(lamp.text(F::CurrentStreak), QString::number(fig.currentStreak));
        ASSERT_EQ(lamp.text(F::LongestStreak), QString::number(fig.longestStreak));
        ASSERT_EQ(lamp.text(F::FirstHits), QString::number(fig.firstHits));
        ASSERT_EQ(lamp.text(F::LastFirstHitSpins), QString::number(fig.lastFirstHitSpins));
        pcSeen += r.machine.pcMode();
    });
    EXPECT_GT(pcSeen, 0) << "the seed reaches probability-change mode";
    EXPECT_EQ(lamp.text(F::CurrentSpins), QString::fromStdString(r.model.Date1[row::CurrentSpins].text));
}

// The lamp of a window run lists the same jackpots, in the same order with
// the same spins, as the per-game records of the headless run of the seed
// (what `kd --simulate N --seed S --csv` writes).
TEST(DataLamp, HistoryMatchesTheHeadlessRecordsOfTheSameSeed) {
    constexpr std::uint64_t kSeed = 8;
    constexpr std::int64_t kGames = 1500;
    Window hw;
    SeededRandom hr(kSeed);
    SilentCues hc;
    Machine hm(hw, hr, hc);
    std::vector<GameRecord> hits;
    GameLog log([&](const GameRecord& g) {
        if (g.jackpot != Jackpot::None) hits.push_back(g);
    });
    hm.listen(log);
    hm.clickStart();
    runGames(hm, kGames);

    Rig r(kSeed);
    r.start();
    r.playGames(kGames);
    EXPECT_EQ(r.model.Date1[row::Points].text, hw.Date1[row::Points].text) << "the same run";
    const QStringList lines = r.controls.lamp().historyLines();
    ASSERT_GT(hits.size(), DataLampModel::kHistory);
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), DataLampModel::kHistory);
    for (std::size_t i = 0; i < DataLampModel::kHistory; ++i) {
        const GameRecord& g = hits[hits.size() - 1 - i];  // newest first
        const LampHit& h = r.controls.lampModel().history()[DataLampModel::kHistory - 1 - i];
        EXPECT_EQ(h.game, g.number) << i;
        EXPECT_EQ(h.spins, g.spinsAtHit) << i;
        const QString kind = g.relottery ? QStringLiteral("再抽選")
                             : g.jackpot == Jackpot::ProbabilityChange ? QStringLiteral("確変") : QStringLiteral("通常");
        EXPECT_EQ(lines[static_cast<int>(i)],
                  QStringLiteral("%1 %2 %3").arg(g.spinsAtHit).arg(kind, performanceText(g.performance)))
            << i;
    }
}

// Ticks that change nothing on the lamp do not repaint it; a batch of ticks
// that changes it many times repaints it once.
TEST(DataLamp, RepaintsOnceForABatchOfTicksAndNotForReelSteps) {
    Rig r(3);
    r.window.show();
    r.controls.setLampVisible(true);
    r.start();
    QCoreApplication::processEvents();
    const DataLampPanel& lamp = r.controls.lamp();
    const auto painted = lamp.paints();
    ASSERT_GT(painted, 0u) << "the lamp paints when shown";

    r.runTo(1400);  // reels not started yet: nothing changes
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.paints(), painted);
    r.runTo(1500);  // Timer8: the spin counters move
    r.runTo(2500);  // reel steps only
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.paints(), painted + 1);
    r.runTo(2990);
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.paints(), painted + 1) << "reel steps change nothing it shows";
    r.playGames(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.paints(), painted + 2) << "twenty games in one batch, one repaint";
}

TEST(DataLamp, LooksLikeAHallCounter) {
    Rig r(5);
    r.controls.setLampVisible(true);
    r.start();
    r.playGames(200);
    const QImage img = r.controls.lamp().grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Whole, or as tall as a short screen allows.
    const int room = QGuiApplication::primaryScreen()->availableGeometry().height();
    ASSERT_EQ(img.size(), QSize(DataLampPanel::kWidth, std::clamp(room, DataLampPanel::kMinHeight, DataLampPanel::kHeight)));
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    int dark = 0, red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) dark += img.pixelColor(x, y).lightness() < 50;
    // The big counter's lit segments, in the top-left section.
    for (int y = 80; y < 150; ++y)
        for (int x = 20; x < 230; ++x) red += near(img.pixelColor(x, y), QColor(0xFF, 0x3B, 0x2F));
    EXPECT_GT(dark, img.width() * img.height() * 6 / 10) << "a dark panel";
    EXPECT_GT(red, 300) << "bright segment digits";
}

TEST(DataLamp, OddsTexts) {
    EXPECT_EQ(oddsText(std::nullopt), "1/---");
    EXPECT_EQ(oddsText(60.4761), "1/60.48");
    EXPECT_EQ(oddsText(7.0), "1/7.00");
    EXPECT_EQ(trueOddsText(rules::kHitNormal.inverse()), "1/60.48");
    EXPECT_EQ(trueOddsText(rules::kHitPc.inverse()), "1/7.875");
}

}  // namespace
}  // namespace kd::view
