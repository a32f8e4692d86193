#pragma once
// The window's controls beside the machine: jumps (to a game, to the next
// game of a kind), stop conditions, the gallery, and the seed in view. The
// rules are the core's (sim/jump.h, sim/stop_when.h, sim/gallery.h); this
// only offers them in the right-click menu, the data lamp's and by keys.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <optional>

#include "host/shell/commands.h"
#include "host/sound/system_cues.h"
#include "sim/gallery.h"
#include "sim/jump.h"
#include "sim/session.h"
#include "sim/stop_when.h"
#include "view/controls.h"
#include "view/main_window.h"

namespace kd::view {

class GalleryDialog;

class JumpControls : public QObject {
    Q_OBJECT

public:
    // `cues` may be null (no sound).
    // `showClock`: the wall clock of the gallery's show windows (tests move one by hand).
    JumpControls(Session& session, MainWindow& window, Controls& controls, SystemCues* cues,
                 QObject* parent = nullptr, Driver::Clock showClock = {});
    ~JumpControls() override;

    // Both press Start first if it has not been. The result is also shown
    // in the window when it did not arrive.
    JumpResult jumpToGame(std::int64_t game);
    JumpResult jumpToNext(GameKind k, int nth = 1);

    void setStops(const StopConditions& c);  // remembered in the settings file
    const StopConditions& stops() const { return stops_.conditions(); }
    StopWhen& stopWhen() { return stops_; }

    // The line shown while a stop holds the machine (or a jump could not go).
    QLabel& notice() { return *notice_; }
    QString noticeText() const;

    QMenu& jumpMenu() { return *jumpMenu_; }
    QMenu& stopMenu() { return *stopMenu_; }
    QAction& nextReachAction() { return *nextReach_; }
    QAction& nextJackpotAction() { return *nextJackpot_; }

    // The page's address with this seed and the game in progress (the
    // next one before Start).
    QString linkToThisGame() const;
    std::int64_t gameInView() const;

    GalleryDialog& gallery();
    // Opens the gallery, at a kind's row when one is named.
    void showInGallery(std::optional<GameKind> k);
    const KindTally& tally() const { return tally_; }

    // The gallery's Play: the instance in a window of its own, from its
    // game's start to its end, with sound; the day waits, paused, and
    // afterwards stands exactly as it stood.
    void playInstance(GameKind k);
    // The sound came back: whichever session holds the cues (a show's, while
    // one plays, else the day's) takes up what was cut short.
    void resumeSounds();
    bool showing() const { return show_ != nullptr; }
    MainWindow* showWindow() { return showWindow_.get(); }
    GalleryShow* currentShow() { return show_.get(); }
    // The show's end (its game over, or its window closed).
    void endShow();

    // Clips, made by this program's own --record in the background: of the
    // game in view, or of the last game that held a reach. The file goes
    // into the user's videos folder (xdg-user-dir VIDEOS), named by seed and
    // game; the line --record prints is shown when it is done.
    bool saveClip(std::int64_t game);
    bool saveClipOfThisGame() { return saveClip(std::max<std::int64_t>(gameInView(), 1)); }
    bool saveClipOfLastReach();
    std::int64_t lastReachGame() const { return reachWatch_.last; }
    bool recording() const { return clip_ != nullptr; }
    // Tests: the program that records and the folder the clips go to.
    void setClipProgram(const QString& program) { clipProgram_ = program; }
    void setClipFolder(const QString& folder) { clipFolder_ = folder; }
    QString clipFolder() const;

signals:
    void showEnded();
    void clipDone(bool ok, const QString& line);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void refreshStopMenu();
    void say(const QString& text, bool whilePaused);
    void afterJump(const JumpResult& r);
    void onStopped();
    QAction* stopItem(const QString& text, bool StopConditions::*flag);
    QAction* valueItem(const QString& text, std::optional<std::int64_t> StopConditions::*value, const QString& ask,
                       int min, int max, int initial);

    Session& session_;
    MainWindow& window_;
    Controls& controls_;
    SystemCues* cues_;
    StopWhen stops_;
    KindTally tally_;
    Jumper jumper_;
    QLabel* notice_;
    QTimer noticeTimer_;
    bool noticeWhilePaused_ = false;
    std::unique_ptr<QMenu> jumpMenu_, stopMenu_;
    QAction* seedItem_ = nullptr;
    QAction* nextReach_ = nullptr;
    QAction* nextJackpot_ = nullptr;
    std::vector<std::pair<QAction*, bool StopConditions::*>> flagItems_;
    std::vector<std::pair<QAction*, std::optional<std::int64_t> StopConditions::*>> valueItems_;
    std::unique_ptr<GalleryDialog> gallery_;
    // The show in progress.
    std::unique_ptr<GalleryShow> show_;
    std::unique_ptr<MainWindow> showWindow_;
    bool dayWasPaused_ = false;
    Driver::Clock showClock_;
    struct ReachWatch final : GameEvents {
        const Window* w = nullptr;
        std::int64_t last = 0;
        void reachFormed() override;
    } reachWatch_;
    std::unique_ptr<QProcess> clip_;
    QString clipProgram_, clipFolder_;
    QAction* lastReachItem_ = nullptr;
};

}  // namespace kd::view
