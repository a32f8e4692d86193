/*
 * Hooks a running session to its right-click menu: jumps, stop conditions, clips, and gallery
 * shows in a second window. Listeners on the session feed the stop rules, the tally of kinds and
 * the last reach, while the window's driver polls the stop rules at each check. Jumps run inside
 * the driver and end in afterJump(), and a stop met either way ends in onStopped(), which pauses
 * the day and says why. The sound cues belong to one session at a time: playInstance() moves them
 * to the show and endShow() gives them back. Constructor and destructor mirror each other, because
 * the session and the driver hold references into this object.
 */
#include "view/jump_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QStandardPaths>
#include <QInputDialog>
#include <QPushButton>
#include <QSettings>
#include <limits>

#include "model/board.h"
#include "view/days_panel.h"
#include "view/fonts.h"
#include "view/gallery_dialog.h"
#include "view/geometry.h"

namespace kd::view {

namespace {
constexpr auto kStopSetting = "stopWhen";
// The page the links lead to: where scripts/web.sh serves it, unless the
// environment names the published one.
constexpr auto kPageAddress = "http://127.0.0.1:8037/";
// A jump that could not go says so for this long.
constexpr int kSayMs = 4000;

// ~/.config/kd/kd.conf, as the gentle choice.
QSettings settings() { return QSettings(QStringLiteral("kd"), QStringLiteral("kd")); }
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Session, window and controls are kept by reference and used again in the destructor, so all
// three must outlive this object.
JumpControls::JumpControls(Session& session, MainWindow& window, Controls& controls, SystemCues* cues,
                           QObject* parent, Driver::Clock showClock)
    : QObject(parent),
      session_(session),
      window_(window),
      controls_(controls),
      cues_(cues),
      stops_(session.window()),
      jumper_(session),
      showClock_(std::move(showClock)) {
    session_.listen(stops_);
    session_.listen(tally_);
    // Set before listening, since reachFormed() dereferences it.
    reachWatch_.w = &session_.window();
    session_.listen(reachWatch_);
    jumper_.setStops(&stops_);
    // Goes straight to stops_ and not through setStops(): the value was just read from the
    // settings, and the menu items to tick are not made until buildMenus().
    stops_.set(stopConditionsFrom(settings().value(kStopSetting).toString().toStdString()));
    // 過去のデータ's collection links each kind to its row in the gallery.
    if (DaysPanel* days = controls_.daysPanel())
        connect(days, &DaysPanel::kindChosen, this, [this](GameKind k) { showInGallery(k); });

    // The reason of a stop, in the free strip left of the corner marks.
    notice_ = new QLabel(&window_);
    QFont font = qtFont(Font{kGothic, 9, true});
    font.setPixelSize(13);
    notice_->setFont(font);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setStyleSheet(QStringLiteral("color: #FFFFFF; background: rgba(0, 0, 0, 170); border-radius: 9px;"
                                          "padding: 1px 8px;"));
    // The label lies over the machine, so clicks on it must reach what is below.
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice_->hide();
    noticeTimer_.setSingleShot(true);
    // A timer started for an earlier passing message may run out after a stop's reason has
    // replaced the text; the flag keeps that reason on screen.
    connect(&noticeTimer_, &QTimer::timeout, this, [this] {
        if (!noticeWhilePaused_) notice_->hide();
    });
    // The reason of a stop lasts as long as the pause it caused, so going on clears it. Passing
    // messages are left to the timer.
    connect(&controls_, &Controls::pausedChanged, this, [this](bool paused) {
        if (!paused && noticeWhilePaused_) {
            noticeWhilePaused_ = false;
            notice_->hide();
        }
    });

    // Each check first feeds the stage to the stop rules, then reports whether a reason is
    // waiting. onStopped() collects that reason later.
    window_.driver().setStopCheck([this](Stage s) {
        stops_.tick(s);
        return stops_.pending();
    });
    connect(&window_.driver(), &Driver::stopped, this, &JumpControls::onStopped);

    const QString seedText = QString::number(session_.seed());
    controls_.lamp().setWindowTitle(QStringLiteral("データランプ - kd - シード %1 (seed %1)").arg(seedText));
    buildMenus();
}

// Undoes the constructor while the members are still whole. The show ends first, because endShow()
// hands the cues back to the session and may set the day going again.
JumpControls::~JumpControls() {
    endShow();
    // The check captures this object, and the driver lives on in the window.
    window_.driver().setStopCheck({});
    session_.ignore(stops_);
    session_.ignore(tally_);
    session_.ignore(reachWatch_);
    if (clip_) {
        // Disconnected before the wait, since waitForFinished() can deliver finished(), whose
        // handler would release clip_ and emit clipDone in the middle of destruction.
        clip_->disconnect();
        clip_->terminate();  // --record removes its unfinished file on SIGTERM
        clip_->waitForFinished(3000);
    }
}

// Keeps the spin count at the moment of the reach, which serves as the game's number. It stays 0
// until the first reach, and saveClipOfLastReach() and the menu read 0 as none.
void JumpControls::ReachWatch::reachFormed() { last = count(*w, row::TotalSpins); }

QString JumpControls::clipFolder() const {
    if (!clipFolder_.isEmpty()) return clipFolder_;
    // The same folder as xdg-user-dir VIDEOS (~/.config/user-dirs.dirs).
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return videos.isEmpty() ? QDir::homePath() : videos;
}

// True means only that a recording was begun; how it went comes later with clipDone. For seed 34
// and game 12 the file is kd-seed-34-game-12.mp4 and the range passed is 12-12, a single game.
bool JumpControls::saveClip(std::int64_t game) {
    if (clip_) return false;  // one at a time
    const QString folder = clipFolder();
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("kd-seed-%1-game-%2.mp4").arg(session_.seed()).arg(game));
    clip_ = std::make_unique<QProcess>();
    clip_->setProgram(clipProgram_.isEmpty() ? QCoreApplication::applicationFilePath() : clipProgram_);
    clip_->setArguments({QStringLiteral("--record"), file, QStringLiteral("--seed"), QString::number(session_.seed()),
                         QStringLiteral("--games"), QStringLiteral("%1-%1").arg(game)});
    clip_->setProcessChannelMode(QProcess::MergedChannels);
    connect(clip_.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        QString out = QString::fromLocal8Bit(clip_->readAll()).trimmed();
        // Progress may be rewritten in place with carriage returns, so the last line is cut again
        // at its last one: "10%\r90%\rdone" gives "done". The output was trimmed before, or a
        // final newline would leave an empty last line.
        const QString last = out.section(QLatin1Char('\n'), -1).section(QLatin1Char('\r'), -1).trimmed();
        const bool ok = status == QProcess::NormalExit && code == 0;
        // The process is the sender of this very signal, so it is deleted later from the event
        // loop. Releasing it here also makes recording() false before clipDone, so a listener may
        // start the next clip at once.
        clip_.release()->deleteLater();
        say(ok ? last : QStringLiteral("録画できません (no clip): ") + last, false);
        emit clipDone(ok, last);
    });
    clip_->start();
    say(QStringLiteral("録画中… (saving a clip of game %1)").arg(game), false);
    // Must follow say(), which has just started the timer.
    noticeTimer_.stop();  // until it is done
    return true;
}

bool JumpControls::saveClipOfLastReach() {
    if (reachWatch_.last == 0) return false;
    return saveClip(reachWatch_.last);
}

void JumpControls::buildMenus() {
    QMenu& menu = controls_.menu();
    // Everything is inserted before the action that was first on entry, so the new items stand
    // above the old ones in the order of the code. In an empty menu this is null, and inserting
    // before null appends.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    auto add = [&](QAction* a) { menu.insertAction(first, a); };

    seedItem_ = new QAction(QStringLiteral("シード %1  Seed %1").arg(session_.seed()), this);
    seedItem_->setEnabled(false);
    add(seedItem_);
    auto* copySeed = new QAction(QStringLiteral("シードをコピー  Copy seed"), this);
    connect(copySeed, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(QString::number(session_.seed())); });
    add(copySeed);
    auto* copyLink = new QAction(QStringLiteral("このゲームへのリンクをコピー  Copy a link to this game"), this);
    connect(copyLink, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(linkToThisGame()); });
    add(copyLink);
    menu.insertSeparator(first);

    jumpMenu_ = std::make_unique<QMenu>(QStringLiteral("ジャンプ  Jump to"));
    nextReach_ = new QAction(QStringLiteral("次のリーチ  Next reach"), this);
    nextReach_->setShortcut(Qt::Key_R);
    connect(nextReach_, &QAction::triggered, this, [this] { jumpToNext(GameKind::Reach); });
    nextJackpot_ = new QAction(QStringLiteral("次の大当たり  Next jackpot"), this);
    nextJackpot_->setShortcut(Qt::Key_J);
    connect(nextJackpot_, &QAction::triggered, this, [this] { jumpToNext(GameKind::Jackpot); });
    for (QAction* a : {nextReach_, nextJackpot_}) {
        controls_.adopt(a);
        jumpMenu_->addAction(a);
    }
    auto* toGame = new QAction(QStringLiteral("ゲーム番号…  Game number…"), this);
    connect(toGame, &QAction::triggered, this, [this] {
        bool ok = false;
        // Offers the game after the one in view: 42 when 41 is in view. The clamp to 1 << 30 keeps
        // the 64-bit count within the dialog's int.
        const std::int64_t next = gameInView() + 1;
        const int g = QInputDialog::getInt(&window_, QStringLiteral("ジャンプ  Jump to"),
                                           QStringLiteral("ゲーム番号  Game number"), int(std::min<std::int64_t>(next, 1 << 30)),
                                           1, std::numeric_limits<int>::max(), 1, &ok);
        if (ok) jumpToGame(g);
    });
    jumpMenu_->addAction(toGame);
    jumpMenu_->addSeparator();
    QMenu* kinds = jumpMenu_->addMenu(QStringLiteral("次の…  Next…"));
    for (const GameKindRow& r : kGameKinds) {
        auto* a = kinds->addAction(q(japaneseName(r.kind)) + QStringLiteral("  ") + q(englishName(r.kind)));
        connect(a, &QAction::triggered, this, [this, k = r.kind] { jumpToNext(k); });
    }
    menu.insertMenu(first, jumpMenu_.get());

    stopMenu_ = std::make_unique<QMenu>(QStringLiteral("停止条件  Stop when"));
    stopItem(QStringLiteral("リーチ  A reach"), &StopConditions::reach);
    stopItem(QStringLiteral("スーパーリーチ  A super reach"), &StopConditions::superReach);
    stopItem(QStringLiteral("大当たり  A jackpot"), &StopConditions::jackpot);
    stopItem(QStringLiteral("確変突入  Probability-change mode on"), &StopConditions::pcMode);
    stopItem(QStringLiteral("プレミアムランプ  The premium lamp"), &StopConditions::premiumLamp);
    stopItem(QStringLiteral("プレミアムリング  The premium ring"), &StopConditions::premiumRing);
    stopMenu_->addSeparator();
    valueItem(QStringLiteral("ハマり  A drought of N spins…"), &StopConditions::drought,
              QStringLiteral("ハマり回転数  Spins without a jackpot"), 1, std::numeric_limits<int>::max(), 500);
    valueItem(QStringLiteral("ゲーム番号  Game N…"), &StopConditions::game, QStringLiteral("ゲーム番号  Game number"), 1,
              std::numeric_limits<int>::max(), 1000);
    // Points can be negative, so both point limits take the whole int range, unlike the two counts
    // above, which start at 1.
    valueItem(QStringLiteral("ポイント下限  Points at or below −X…"), &StopConditions::pointsLow,
              QStringLiteral("ポイント以下  Points at or below"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -2000);
    valueItem(QStringLiteral("ポイント上限  Points at or above +Y…"), &StopConditions::pointsHigh,
              QStringLiteral("ポイント以上  Points at or above"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 2000);
    // The conditions can also change by other ways than this menu, so the ticks are read afresh
    // each time it opens.
    connect(stopMenu_.get(), &QMenu::aboutToShow, this, &JumpControls::refreshStopMenu);
    refreshStopMenu();
    menu.insertMenu(first, stopMenu_.get());

    auto* clipGame = new QAction(QStringLiteral("このゲームを録画  Save a clip of this game"), this);
    connect(clipGame, &QAction::triggered, this, [this] { saveClipOfThisGame(); });
    add(clipGame);
    lastReachItem_ = new QAction(QStringLiteral("最後のリーチを録画  Save a clip of the last reach"), this);
    connect(lastReachItem_, &QAction::triggered, this, [this] { saveClipOfLastReach(); });
    // Judged as the menu opens, because a reach may have come since it was last shown.
    connect(&menu, &QMenu::aboutToShow, this, [this] { lastReachItem_->setEnabled(reachWatch_.last > 0); });
    add(lastReachItem_);

    auto* gallery = new QAction(QStringLiteral("演出鑑賞…  Gallery…"), this);
    connect(gallery, &QAction::triggered, this, [this] { showInGallery(std::nullopt); });
    add(gallery);
    menu.insertSeparator(first);
}

QAction* JumpControls::stopItem(const QString& text, bool StopConditions::*flag) {
    auto* a = stopMenu_->addAction(text);
    a->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked(), so refreshStopMenu() can
    // set the ticks without calling back here. One flag is changed in a copy of the whole set,
    // leaving the other conditions as they are.
    connect(a, &QAction::triggered, this, [this, flag](bool on) {
        StopConditions c = stops();
        c.*flag = on;
        setStops(c);
    });
    flagItems_.emplace_back(a, flag);
    return a;
}

// Ticking the item asks for a number, and unticking it clears the condition without asking. An
// optional without a value means the condition is off, so 0 or a negative number remains a real
// limit.
QAction* JumpControls::valueItem(const QString& text, std::optional<std::int64_t> StopConditions::*value,
                                 const QString& ask, int min, int max, int initial) {
    auto* a = stopMenu_->addAction(text);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, value, ask, min, max, initial](bool on) {
        StopConditions c = stops();
        if (on) {
            bool ok = false;
            const int v = QInputDialog::getInt(&window_, QStringLiteral("停止条件  Stop when"), ask,
                                               int((c.*value).value_or(initial)), min, max, 1, &ok);
            if (!ok) {
                // The click has already ticked the item; a cancelled dialog has to put the tick
                // back to what stops_ holds.
                refreshStopMenu();
                return;
            }
            c.*value = v;
        } else {
            c.*value = std::nullopt;
        }
        setStops(c);
    });
    valueItems_.emplace_back(a, value);
    return a;
}

void JumpControls::refreshStopMenu() {
    const StopConditions& c = stops();
    for (auto& [a, flag] : flagItems_) a->setChecked(c.*flag);
    for (auto& [a, value] : valueItems_) a->setChecked((c.*value).has_value());
}

void JumpControls::setStops(const StopConditions& c) {
    stops_.set(c);
    const QString text = q(toText(c));
    // Written only when the text differs from what is stored, so choosing the same set again
    // leaves the settings file alone.
    if (settings().value(kStopSetting).toString() != text) settings().setValue(kStopSetting, text);
    refreshStopMenu();
}

std::int64_t JumpControls::gameInView() const { return count(session_.window(), row::TotalSpins); }

// Before the first game the count is 0, and the link then names game 1. An unset or empty
// KD_PAGE_URL falls back to kPageAddress.
QString JumpControls::linkToThisGame() const {
    // Kept in a local because the string_view passed below points into it.
    const QByteArray base = qgetenv("KD_PAGE_URL");
    const std::int64_t game = std::max<std::int64_t>(gameInView(), 1);
    return q(gameLink(base.isEmpty() ? std::string_view(kPageAddress) : std::string_view(base.constData()),
                      session_.seed(), game));
}

// isHidden() asks about the label alone, so the text is reported even while the window itself is
// not on screen.
QString JumpControls::noticeText() const { return notice_->isHidden() ? QString() : notice_->text(); }

void JumpControls::say(const QString& text, bool whilePaused) {
    notice_->setText(text);
    notice_->adjustSize();
    const QRect marks = StatusMarks::area();
    // The label ends 8 pixels left of the marks and never begins left of x = 340. With marks at
    // 600 the width is capped at 252, which puts it from 340 up to 592; longer text is cut.
    const int w = std::min(notice_->width(), marks.left() - 8 - 340);
    notice_->setGeometry(marks.left() - 8 - w, marks.top(), w, marks.height());
    notice_->show();
    notice_->raise();
    noticeWhilePaused_ = whilePaused;
    // A stop's reason gets no time limit; the pausedChanged handler removes it.
    if (!whilePaused) noticeTimer_.start(kSayMs);
}

// Reached from the driver's signal and from afterJump(). Without a reason to take, it neither
// pauses nor speaks.
void JumpControls::onStopped() {
    const std::optional<StopReason> why = stops_.take();
    if (!why) return;
    controls_.setPaused(true);
    say(q(stopText(*why, stops())), true);
}

// Common end of both jumps. A jump halted by a stop condition is treated like a stop in normal
// play; other failures are shown for kSayMs without pausing.
void JumpControls::afterJump(const JumpResult& r) {
    window_.driver().resync();
    if (controls_.lamp().isVisible()) controls_.lamp().update();
    switch (r.outcome) {
        case JumpResult::Outcome::Arrived: break;
        case JumpResult::Outcome::Stopped: onStopped(); break;
        default: say(QStringLiteral("ジャンプできません (cannot jump): ") + q(r.message), false); break;
    }
}

JumpResult JumpControls::jumpToGame(std::int64_t game) {
    if (showing()) return {JumpResult::Outcome::AlreadyPast, 0, "a show is playing"};
    // An enabled Start button is the sign that the day has not begun, and it is pressed before the
    // jumper runs.
    if (window_.startButton().isEnabled()) window_.startButton().click();
    JumpResult r;
    window_.driver().act([&] { r = jumper_.toGame(game); });
    afterJump(r);
    return r;
}

JumpResult JumpControls::jumpToNext(GameKind k, int nth) {
    if (showing()) return {JumpResult::Outcome::AlreadyPast, 0, "a show is playing"};
    if (window_.startButton().isEnabled()) window_.startButton().click();
    JumpResult r;
    window_.driver().act([&] { r = jumper_.toNext(k, nth); });
    afterJump(r);
    return r;
}

void JumpControls::showInGallery(std::optional<GameKind> k) {
    GalleryDialog& g = gallery();
    g.refresh();
    g.show();
    g.raise();
    // The row is sought only after the dialog is shown and activated, since its Play button is to
    // take the keyboard focus.
    if (k) {
        g.activateWindow();
        g.showKind(*k);
    }
}

GalleryDialog& JumpControls::gallery() {
    // Made at first use and then kept. The window is its parent but this object owns it, so it has
    // to be destroyed here before the window goes.
    if (!gallery_)
        gallery_ = std::make_unique<GalleryDialog>([this](GameKind k) { return tally_.seen(k); },
                                                   [this](GameKind k) { playInstance(k); }, &window_);
    return *gallery_;
}

void JumpControls::playInstance(GameKind k) {
    // An earlier show ends first. It restores the day's own pause state, which is read next;
    // otherwise the pause made for that show would be taken for the user's.
    endShow();
    const Instance inst = instanceOf(k);
    dayWasPaused_ = controls_.paused();
    if (!dayWasPaused_) controls_.setPaused(true);
    // The day hands its sound to the show, and gets it back untouched.
    session_.hush();
    session_.setPerformer(nullptr);
    // The show comes before its window, which is built on the show's session.
    show_ = std::make_unique<GalleryShow>(inst);
    showWindow_ = std::make_unique<MainWindow>(show_->session(), window_.shell(), nullptr, showClock_);
    showWindow_->setWindowTitle(QStringLiteral("演出鑑賞 - %1 - %2 (%3)")
                                    .arg(q(japaneseName(k)), q(englishName(k)), q(toString(inst))));
    showWindow_->endButton().hide();  // it would end the program
    showWindow_->installEventFilter(this);
    if (cues_) {
        show_->session().setPerformer(cues_);
        // The session is given a clock that lives inside the show's window, so endShow() detaches
        // the cues before it destroys that window.
        show_->session().setSoundClock(&showWindow_->driver().clock());
        // The day is paused by now, but the cues have to sound for the show.
        cues_->setPaused(false);
    }
    connect(&showWindow_->driver(), &Driver::ticked, this, [this] {
        if (show_ && show_->over()) {
            showWindow_->driver().setPaused(true);
            // Deferred to the event loop, because endShow() destroys the window whose driver is
            // sending this signal. The driver is paused meanwhile so that the finished game does
            // not run on.
            QTimer::singleShot(0, this, &JumpControls::endShow);
        }
    });
    showWindow_->move(window_.pos());
    showWindow_->show();
    showWindow_->raise();
    showWindow_->driver().resync();
}

void JumpControls::resumeSounds() {
    if (show_) show_->session().resumeSounds();
    session_.resumeSounds();  // without the cues (a show plays): nothing
}

void JumpControls::endShow() {
    // The game's end and a closed window can both queue this call; the second one finds no show
    // and does nothing.
    if (!show_) return;
    show_->session().hush();
    show_->session().setPerformer(nullptr);
    // Taken off first, so that closing during the teardown cannot queue another end.
    if (showWindow_) showWindow_->removeEventFilter(this);
    // The window goes before the session it displays.
    showWindow_.reset();
    show_.reset();
    session_.setPerformer(cues_);
    // The cues follow the day's present state, normally still paused here. If the day was running
    // when Play was pressed, the next line sets it going again.
    if (cues_) cues_->setPaused(controls_.paused());
    if (!dayWasPaused_) controls_.setPaused(false);
    // Sent last, when showing() is already false and the day has its sound back, so a listener may
    // start another show.
    emit showEnded();
}

bool JumpControls::eventFilter(QObject* watched, QEvent* e) {
    // The show's window closes the show, not the program.
    if (showWindow_ && watched == showWindow_.get() && e->type() == QEvent::Close) {
        // Ignoring the event and returning true keeps the window from closing itself. The end is
        // deferred because the window is still in the middle of delivering this event.
        e->ignore();
        QTimer::singleShot(0, this, &JumpControls::endShow);
        return true;
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace kd::view
