#pragma once
// The player's controls on the main window: keys and a right-click menu for
// pause, speed, mute, the data lamp, the read-me and quitting, and a small
// mark in a free corner while the machine is not running plainly. None of it
// shows until it is used: the window looks and runs as the machine alone.
// Each control is one QAction (text, keys, handler) that the menu, the main
// window and the data lamp share; the table is in controls.cpp.
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/realtime_clock.h"
#include "stats/data_lamp_model.h"
#include "host/sound/system_cues.h"
#include "sim/session.h"
#include "sim/gentle.h"
#include "view/data_lamp.h"
#include "view/main_window.h"

namespace kd {
class DayKeeper;
}

namespace kd::view {

class Controls;
class DaysPanel;

// The marks: pause bars, "×N", a struck-out speaker, or "音なし no sound"
// while there is no sound device. Transparent to the mouse.
class StatusMarks : public QWidget {
    Q_OBJECT

public:
    StatusMarks(const Controls& controls, QWidget* parent);
    // Bottom right of the client area, where no widget of the machine stands.
    static QRect area();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const Controls& controls_;
};

class Controls : public QObject {
    Q_OBJECT

public:
    static constexpr auto kSpeeds = RealtimeClock::kSpeeds;

    // `cues` may be null (no sound to pause or mute).
    Controls(MainWindow& window, Session& session, SystemCues* cues, QObject* parent = nullptr);
    ~Controls() override;

    void setSpeed(int factor);  // one of kSpeeds; others are ignored
    // The driver owns the pace; these ask it.
    int speed() const { return int(window_.driver().speed()); }
    void faster();
    void slower();

    void setPaused(bool on);
    bool paused() const { return window_.driver().paused(); }

    void setMuted(bool on);
    bool muted() const { return muted_; }
    // Sound is heard: not muted, and not too fast to hear.
    bool soundOn() const { return !muted_ && RealtimeClock::audibleAt(speed()); }
    // The cues found no sound device (none yet, or it went away).
    bool noDevice() const { return cues_ && cues_->device() == SystemCues::Device::Missing; }
    // The cues' device came or went: the marks say so.
    void deviceChanged() { refreshMarks(); }

    void setLampVisible(bool on);
    bool lampVisible() const;

    // Gentle on the eyes: no light flashes more than three times a second
    // (the core's filter, sim/gentle.h). Remembered between runs.
    void setGentle(bool on);
    bool gentle() const { return gentle_; }

    // The window drawn smaller, all in proportion, to fit a screen too small
    // for it (offered, never forced: the player turns it on). Remembered
    // between runs; on a screen where the window fits it changes nothing.
    void setFitted(bool on);
    bool fitted() const { return fitted_; }
    // The scale the window has when not fitted (1 unless the user asked for
    // a smaller window, QT_SCALE_FACTOR under 1).
    void setOwnScale(qreal scale);

    void openReadme();
    void quit();

    // The record of days: its menu items (過去のデータ and the switch) and
    // the line in the data lamp. Whether it is on is remembered between runs.
    void attachDays(DayKeeper& keeper);
    static bool recordDaysSetting();
    void setRecordDays(bool on);
    DaysPanel* daysPanel() { return days_; }
    void setDaysVisible(bool on);

    const DataLampModel& lampModel() const { return model_; }
    // What the canvas paints for the flashing lights.
    const GentleView& shown() const { return shown_; }
    DataLampPanel& lamp() { return *lamp_; }
    StatusMarks& marks() { return *marks_; }
    QMenu& menu() { return *menu_; }

    // The controls in menu order, one action each; their shortcuts are the keys.
    const std::vector<QAction*>& actions() const { return actions_; }
    // A control of another part of the window (jumps, stops): its keys work
    // from both windows as the ones above do.
    void adopt(QAction* a);
    // Shows the menu again as it stands (Start pressed, say).
    void refresh() { refreshMenu(); }

    // Triggers the control whose key this is; false for any other key.
    bool handleKey(int key, Qt::KeyboardModifiers mods);

signals:
    void pausedChanged(bool paused);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenu();
    QAction* actionFor(int key, Qt::KeyboardModifiers mods) const;
    void refreshMenu();
    void showMenu(QWidget* from, const QPoint& pos);
    void applySound();
    void refreshMarks();
    void repaintHeldIfTurned();
    void applyScale();

    MainWindow& window_;
    Session& session_;
    SystemCues* cues_;
    DataLampModel model_;
    DataLampPanel* lamp_;
    StatusMarks* marks_;
    std::unique_ptr<QMenu> menu_;
    std::vector<QAction*> actions_;
    QAction* lampAction_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* fasterAction_ = nullptr;
    QAction* slowerAction_ = nullptr;
    QAction* muteAction_ = nullptr;
    QAction* gentleAction_ = nullptr;
    QAction* fitAction_ = nullptr;
    bool fitted_ = false;
    QAction* daysAction_ = nullptr;
    QAction* recordAction_ = nullptr;
    DayKeeper* keeper_ = nullptr;
    DaysPanel* days_ = nullptr;
    std::uint64_t daysSeen_ = 0, gamesSeen_ = 0;
    std::string toldNotice_;
    qreal ownScale_ = 1;
    bool gentle_ = false;
    GentleView shown_{session_.machine()};
    std::uint32_t heldShown_ = 0;  // shown_.holds() when last painted
    bool muted_ = false;  // the cues are told the sound heard: not muted, not too fast
};

}  // namespace kd::view
