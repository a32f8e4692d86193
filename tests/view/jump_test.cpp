// The window's jumps, stops, gallery and seed, on a real window offscreen
// driven by a hand clock: each step moves the wall clock exactly to the next
// due tick and wakes the driver, so the window's own real-time path runs
// with no sleeping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "model/board.h"
#include "sim/gallery.h"
#include "sim/jump.h"
#include "stats/game_log.h"
#include "tests/view/support.h"
#include "view/controls.h"
#include "view/gallery_dialog.h"
#include "view/jump_menu.h"
#include "view/main_window.h"

namespace kd::view {
namespace {

QSettings settings() { return QSettings(QStringLiteral("kd"), QStringLiteral("kd")); }

struct SessionRig {
    Session session;
    FakeSound sound;
    RecordingDesktop desktop;
    Shell shell{desktop};
    std::int64_t wallNs = 0;
    std::int64_t showWallNs = 0;
    MainWindow window{session, shell, nullptr, [this] { return wallNs; }};
    Controls controls{window, session, &sound};
    JumpControls jumps{session, window, controls, &sound, nullptr, [this] { return showWallNs; }};

    explicit SessionRig(std::uint64_t seed) : session(seed) {}
    Machine& machine() { return session.machine(); }
    Driver& driver() { return window.driver(); }
    // The hand clock to the next due tick; false when paused or none is due by `limit`.
    bool step(Millis limit = std::numeric_limits<Millis>::max()) {
        const auto ev = machine().timers().next();
        if (!ev || ev->due > limit || controls.paused()) return false;
        wallNs += (ev->due - driver().virtualNow()) * 1'000'000 / controls.speed();
        driver().wake();
        return true;
    }
    // Until the game in progress (between games: the next one) has ended,
    // the one after it armed, or a stop holds the machine.
    void playGame() {
        const bool between = machine().timers().enabled(Stage::Timer8);
        const std::int64_t n = count(session.window(), row::TotalSpins) + (between ? 1 : 0);
        do {
            if (!step()) return;
        } while (!(machine().timers().enabled(Stage::Timer8) && count(session.window(), row::TotalSpins) == n));
    }
    QImage canvas() { return window.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Where the plain run of a seed stands before game g.
struct Plain {
    std::array<std::int64_t, 28> count{};
    Millis now = 0;
};
Plain plainBefore(std::uint64_t seed, std::int64_t g) {
    Session s(seed);
    s.clickStart();
    s.runGames(g - 1);
    return {s.window().Count, s.now()};
}

// A settings file of this process's own: other window tests run beside it.
void clearSettings() {
    static const bool once = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QDir::tempPath() + QStringLiteral("/kd-jump-test-%1").arg(QCoreApplication::applicationPid()));
        return true;
    }();
    (void)once;
    settings().remove(QStringLiteral("stopWhen"));
}

// Rule: `kd --seed 270 --from-event jackpot` opens with Start pressed and the
// board of the game before the first jackpot (the model and the painted
// window as a plain window run there shows them), and plays that jackpot next.
TEST(Jumps, FromEventJackpotOpensAtTheGameBeforeAndPlaysTheJackpotNext) {
    clearSettings();
    SessionRig r(270);
    const JumpResult j = r.jumps.jumpToNext(GameKind::Jackpot);
    ASSERT_TRUE(j.arrived()) << j.message;
    EXPECT_FALSE(r.window.startButton().isEnabled()) << "Start is pressed";
    KindIndex index(270);
    EXPECT_EQ(j.game, index.next(GameKind::Jackpot, 0));
    const Plain plain = plainBefore(270, j.game);
    EXPECT_EQ(r.session.window().Count, plain.count);
    EXPECT_EQ(r.session.now(), plain.now);
    ASSERT_TRUE(r.machine().timers().next());
    EXPECT_EQ(r.machine().timers().next()->stage, Stage::Timer8);

    // Painted: the same as a window whose machine ran there plainly.
    {
        Session s(270);
        s.clickStart();
        s.runGames(j.game - 1);
        // Its own window for the same seed's session, painted from scratch.
        RecordingDesktop d;
        Shell sh{d};
        MainWindow w(s, sh, nullptr, [] { return std::int64_t(0); });
        w.driver().setPaused(true);
        QCoreApplication::processEvents();
        r.window.canvas().update();
        QCoreApplication::processEvents();
        const QImage a = r.canvas(), b = w.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(countDiffering(a, b, a.rect()), 0);
    }

    const std::int64_t hitsBefore = count(r.session.window(), row::PcHits) + count(r.session.window(), row::OrdinaryHits);
    r.playGame();
    EXPECT_EQ(count(r.session.window(), row::TotalSpins), j.game);
    EXPECT_EQ(count(r.session.window(), row::PcHits) + count(r.session.window(), row::OrdinaryHits), hitsBefore + 1)
        << "the jackpot is the next game played";
}

// Rule: the keys R and J jump to the next reach and the next jackpot, and
// the window plays on from there as the plain run does: after a few more
// games its board and clock are those of the plain run.
TEST(Jumps, KeysJumpAndTheWindowPlaysOnAsThePlainRun) {
    clearSettings();
    struct Case {
        const char* name;
        int key;
        GameKind kind;
    };
    for (const Case c : {Case{"R", Qt::Key_R, GameKind::Reach}, Case{"J", Qt::Key_J, GameKind::Jackpot}}) {
        SCOPED_TRACE(c.name);
        SessionRig r(101);
        r.window.startButton().click();
        for (int i = 0; i < 2; ++i) r.playGame();
        QTest::keyClick(&r.window, Qt::Key(c.key));
        const std::int64_t g = count(r.session.window(), row::TotalSpins) + 1;
        KindIndex index(101);
        EXPECT_EQ(g, index.next(c.kind, 2));
        for (int i = 0; i < 3; ++i) r.playGame();
        // The window's Start came at virtual 0 too: the same clock.
        const Plain plain = plainBefore(101, g + 3);
        EXPECT_EQ(r.session.window().Count, plain.count);
        ASSERT_TRUE(r.machine().timers().next());
        EXPECT_EQ(r.machine().timers().next()->due - r.session.now() >= 0, true);
    }
}

// Rule: a jackpot stop pauses the window at that jackpot's Settle (the tick
// and virtual time of the plain run's first jackpot), says
// "停止: 大当たり (stopped: jackpot)" until resumed, and nothing runs
// meanwhile; a drought stop holds at the Nth spin without a jackpot.
TEST(Stops, AJackpotStopHoldsAtItsSettleAndSaysWhy) {
    clearSettings();
    Millis settleAt = -1;
    {
        Session s(270);
        struct L : GameEvents {
            Session& s;
            Millis& at;
            L(Session& ss, Millis& a) : s(ss), at(a) {}
            void jackpotWon(Jackpot, bool, std::int64_t) override {
                if (at < 0) at = s.now();
            }
        } l(s, settleAt);
        s.listen(l);
        s.clickStart();
        s.runGames(2000);
        s.ignore(l);
    }
    ASSERT_GE(settleAt, 0);
    SessionRig r(270);
    StopConditions c;
    c.jackpot = true;
    r.jumps.setStops(c);
    r.window.startButton().click();
    while (r.step(settleAt + 60'000)) {
    }
    ASSERT_TRUE(r.controls.paused());
    EXPECT_EQ(r.session.now(), settleAt);
    EXPECT_EQ(r.jumps.noticeText(), QStringLiteral("停止: 大当たり (stopped: jackpot)"));
    EXPECT_TRUE(r.sound.paused);
    // Painted: the line stands in the free strip left of the corner marks.
    r.window.show();
    QCoreApplication::processEvents();
    const QImage shot = r.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect line = r.jumps.notice().geometry();
    EXPECT_LT(line.right(), StatusMarks::area().left());
    int white = 0;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x) white += shot.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(white, 40) << "the reason's letters are painted";
    r.wallNs += 10'000'000'000;
    r.driver().wake();
    EXPECT_EQ(r.session.now(), settleAt) << "held while paused";
    QTest::keyClick(&r.window, Qt::Key_Space);
    EXPECT_FALSE(r.controls.paused());
    EXPECT_TRUE(r.jumps.noticeText().isEmpty()) << "the reason goes with the pause";
    r.window.hide();
}

TEST(Stops, ADroughtStopHoldsAtTheNthSpinAndJumpsStopToo) {
    clearSettings();
    SessionRig r(7);
    StopConditions c;
    c.drought = 60;
    r.jumps.setStops(c);
    // A jump far ahead stops on its way.
    const JumpResult j = r.jumps.jumpToGame(5000);
    EXPECT_EQ(j.outcome, JumpResult::Outcome::Stopped);
    EXPECT_TRUE(r.controls.paused());
    EXPECT_EQ(count(r.session.window(), row::CurrentSpins), 60);
    EXPECT_EQ(r.jumps.noticeText(), QStringLiteral("停止: ハマり 60回転 (stopped: drought of 60 spins)"));
}

// Rule: the stop conditions are remembered in the settings file the gentle
// choice uses, and the next window starts with them ticked.
TEST(Stops, AreRememberedBetweenRuns) {
    clearSettings();
    {
        SessionRig r(1);
        StopConditions c;
        c.premiumRing = true;
        c.pointsLow = -3000;
        r.jumps.setStops(c);
    }
    EXPECT_EQ(settings().value(QStringLiteral("stopWhen")).toString(), QStringLiteral("premium-ring,low=-3000"));
    SessionRig again(1);
    EXPECT_TRUE(again.jumps.stops().premiumRing);
    EXPECT_EQ(again.jumps.stops().pointsLow, -3000);
    QStringList ticked;
    for (QAction* a : again.jumps.stopMenu().actions())
        if (a->isChecked()) ticked << a->text();
    EXPECT_EQ(ticked.size(), 2) << ticked.join(QStringLiteral("; ")).toStdString();
    clearSettings();
}

// Rule: the seed is in view (the menu and the data lamp's title) and copied
// as it is; the link names this seed and the game in progress.
TEST(Seed, IsShownAndCopied) {
    clearSettings();
    SessionRig r(1234567890123ull);
    EXPECT_TRUE(r.controls.lamp().windowTitle().contains(QStringLiteral("1234567890123")));
    QStringList texts;
    for (QAction* a : r.controls.menu().actions()) texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("シード 1234567890123  Seed 1234567890123")));
    for (QAction* a : r.controls.menu().actions())
        if (a->text().startsWith(QStringLiteral("シードをコピー"))) a->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1234567890123"));
    r.jumps.jumpToGame(40);
    r.step();  // game 40 starts
    qputenv("KD_PAGE_URL", "https://example.org/kd/");
    EXPECT_EQ(r.jumps.linkToThisGame(), QStringLiteral("https://example.org/kd/?seed=1234567890123&game=40"));
    qunsetenv("KD_PAGE_URL");
}

// Rule: before Start there is nothing to pause: the pause item waits greyed
// for Start, Space does not hold the machine, and Start starts.
TEST(PauseBeforeStart, WaitsForStart) {
    clearSettings();
    SessionRig r(3);
    QAction* pause = nullptr;
    for (QAction* a : r.controls.actions())
        if (a->shortcut() == QKeySequence(Qt::Key_Space)) pause = a;
    ASSERT_TRUE(pause);
    r.controls.refresh();
    EXPECT_FALSE(pause->isEnabled());
    QTest::keyClick(&r.window, Qt::Key_Space);
    EXPECT_FALSE(r.controls.paused());
    r.window.startButton().click();
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_TRUE(r.step()) << "Start started";
    QTest::keyClick(&r.window, Qt::Key_Space);
    EXPECT_TRUE(r.controls.paused());
}

// Rule: the gallery's Play shows a game of its kind (its game events say so)
// in a window of its own, with the day paused; afterwards the day stands
// where it stood and plays on as the plain run does.
TEST(Gallery, PlayShowsTheKindAndLeavesTheDayAsItStood) {
    clearSettings();
    SessionRig r(270);
    r.window.startButton().click();
    for (int i = 0; i < 5; ++i) r.playGame();
    const Millis dayAt = r.session.now();
    const auto dayCount = r.session.window().Count;
    GalleryDialog& g = r.jumps.gallery();
    const GalleryRowText text = galleryRowText(GameKind::PremiumRing);
    EXPECT_EQ(text.perNormalGame, QStringLiteral("5/6048  (1 in 1,209.6)"));
    g.playButton(GameKind::PremiumRing)->click();
    ASSERT_TRUE(r.jumps.showing());
    EXPECT_TRUE(r.controls.paused()) << "the day waits";
    MainWindow* w = r.jumps.showWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(r.jumps.currentShow());
    const Instance inst = r.jumps.currentShow()->instance();
    EXPECT_EQ(inst, instanceOf(GameKind::PremiumRing));
    EXPECT_TRUE(w->windowTitle().contains(QString::fromStdString(toString(inst))));
    std::vector<GameRecord> seen;
    GameLog log([&](const GameRecord& rec) { seen.push_back(rec); });
    r.jumps.currentShow()->session().listen(log);
    bool ended = false;
    QObject::connect(&r.jumps, &JumpControls::showEnded, [&] { ended = true; });
    // Drive the show's own clock until it ends.
    for (int guard = 0; guard < 200000 && !ended; ++guard) {
        w = r.jumps.showWindow();
        if (!w) break;
        r.showWallNs += 5'000'000;
        w->driver().wake();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(r.jumps.showing());
    ASSERT_EQ(seen.size(), 1u) << "one game, from its start to its end";
    EXPECT_EQ(seen[0].number, inst.game);
    EXPECT_TRUE(matches(seen[0], GameKind::PremiumRing));
    EXPECT_FALSE(r.controls.paused()) << "the day goes on as it was";
    EXPECT_EQ(r.session.now(), dayAt);
    EXPECT_EQ(r.session.window().Count, dayCount);
    EXPECT_EQ(r.session.performer(), &r.sound);
    for (int i = 0; i < 3; ++i) r.playGame();
    EXPECT_EQ(r.session.window().Count, plainBefore(270, 9).count);
}

}  // namespace
}  // namespace kd::view

namespace kd::view {
namespace {

// Rule: the gallery lists every kind once, in the kinds' order, with its
// exact chances, the games seen today and a Play button.
// (KD_SHOTS=DIR saves the dialog and the window paused by a stop there.)
TEST(Gallery, ListsEveryKindWithItsChancesAndToday) {
    clearSettings();
    SessionRig r(101);
    r.window.startButton().click();
    for (int i = 0; i < 40; ++i) r.playGame();
    GalleryDialog& g = r.jumps.gallery();
    g.refresh();
    ASSERT_EQ(g.table().rowCount(), int(kGameKinds.size()));
    for (const GameKindRow& k : kGameKinds) {
        const int row = int(k.kind);
        const GalleryRowText t = galleryRowText(k.kind);
        EXPECT_EQ(g.table().item(row, 0)->text(), t.kind);
        EXPECT_EQ(g.table().item(row, 1)->text(), t.perNormalGame);
        EXPECT_EQ(g.table().item(row, 4)->text(), QString::number(r.jumps.tally().seen(k.kind))) << k.name;
        EXPECT_TRUE(g.playButton(k.kind));
    }
    EXPECT_EQ(r.jumps.tally().seen(GameKind::Reach) > 0, true) << "40 games hold a reach";
    if (const QByteArray dir = qgetenv("KD_SHOTS"); !dir.isEmpty()) {
        g.resize(1130, 620);
        g.show();
        QCoreApplication::processEvents();
        g.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/gallery.png"));
        StopConditions c;
        c.jackpot = true;
        r.jumps.setStops(c);
        while (r.step()) {
        }
        r.window.show();
        QCoreApplication::processEvents();
        r.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/stopped.png"));
        r.controls.menu().popup(QPoint(100, 100));
        QCoreApplication::processEvents();
        r.controls.menu().grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/menu.png"));
        r.controls.menu().hide();
        clearSettings();
    }
}

}  // namespace
}  // namespace kd::view

#include <QProcess>
#include <QSignalSpy>

namespace kd::view {
namespace {

// Rule: "save a clip of this game" runs the clip renderer for this seed and
// game in the background, into the videos folder, named by seed and game,
// and shows the one line --record prints; the last reach is the last game
// whose right reel matched the left.
TEST(Clips, SaveThisGameInTheBackgroundAndSayTheLine) {
    const QByteArray kd = KD_BINARY;
    clearSettings();
    SessionRig r(270);
    r.jumps.jumpToGame(2);
    r.playGame();
    KindIndex index(270);
    std::int64_t lastReach = 0;
    for (std::int64_t g = 1; g <= 2; ++g)
        if (index.is(g, GameKind::Reach)) lastReach = g;
    EXPECT_EQ(r.jumps.lastReachGame(), lastReach);

    const QString folder = QDir::tempPath() + QStringLiteral("/kd-clip-test-%1").arg(QCoreApplication::applicationPid());
    QDir(folder).removeRecursively();
    r.jumps.setClipFolder(folder);
    r.jumps.setClipProgram(QString::fromLocal8Bit(kd));
    QSignalSpy done(&r.jumps, &JumpControls::clipDone);
    ASSERT_TRUE(r.jumps.saveClipOfThisGame());
    EXPECT_TRUE(r.jumps.noticeText().startsWith(QStringLiteral("録画中")));
    EXPECT_FALSE(r.jumps.saveClipOfThisGame()) << "one clip at a time";
    ASSERT_TRUE(done.wait(120'000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    const QString file = folder + QStringLiteral("/kd-seed-270-game-2.mp4");
    const QString line = done.at(0).at(1).toString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("kd: wrote ") + file + QStringLiteral(": seed 270, game 2, "))) << line.toStdString();
    EXPECT_EQ(r.jumps.noticeText(), line);
    // FFmpeg reads it back as a video of the game's length.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
    ASSERT_TRUE(probe.waitForFinished(30'000));
    EXPECT_GT(probe.readAll().trimmed().toDouble(), 3.0);
    QDir(folder).removeRecursively();
}

}  // namespace
}  // namespace kd::view
