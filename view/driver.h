#pragma once
// Runs the session's stages in real time: one precise single-shot timer is
// armed for the next due tick, and the core's real-time clock says what a
// wake-up runs (wall time to virtual ms through speed and pause; every tick
// at its exact virtual time; a wake-up far behind holds the clock instead of
// skipping ticks). The window therefore plays the very run of the headless
// simulator for its seed. With nothing enabled there is no timer at all.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "engine/realtime_clock.h"
#include "sim/session.h"

namespace kd::view {

class Driver : public QObject {
    Q_OBJECT

public:
    // A steady wall clock in nanoseconds; tests give one they move by hand.
    using Clock = std::function<std::int64_t()>;

    // `afterRun` is called after every batch of ticks or click (the view
    // repaints what changed). Without a clock, a steady one from now.
    Driver(Session& session, std::function<void()> afterRun, QObject* parent = nullptr, Clock clock = {});

    // Virtual milliseconds now, by the wall clock.
    Millis virtualNow() const;

    // Runs a click's work on the session at the present virtual time, then
    // re-arms and repaints.
    void act(const std::function<void()>& work);

    // After a jump has moved the session's clock on flat out: real time goes
    // on from where the machine now stands.
    void resync();

    // Asked after every tick that ran: true ends the batch there, with the
    // clock held at that tick, and `stopped` is emitted (a stop condition).
    void setStopCheck(std::function<bool(Stage)> check) { stopCheck_ = std::move(check); }

    // Wall-clock pacing: 1 is real time. Both keep the virtual time continuous.
    void setSpeed(double factor);
    void setPaused(bool paused);
    double speed() const { return clock_.speed(); }
    bool paused() const { return clock_.paused(); }
    // The clock itself: the session's sound decisions read its sound time.
    const RealtimeClock& clock() const { return clock_; }

    bool armed() const { return timer_.isActive(); }
    int armedForMs() const { return timer_.interval(); }  // wall ms the timer was last armed for
    // What the timer does when it fires: runs every due stage once, now.
    void wake();
    std::uint64_t wakeups() const { return wakeups_; }

signals:
    // At every wake-up: when the earliest due tick was due and what the
    // virtual time was then (the run statistics measure lateness with it).
    void woke(kd::Millis due, kd::Millis now);
    // After every stage handler the driver runs, idle poll checks included.
    void ticked(kd::Stage stage);
    // The stop check asked for a stop after this tick.
    void stopped();

private:
    void arm();
    void runDue(Millis until);

    Session& session_;
    std::function<void()> afterRun_;
    QTimer timer_;
    Clock wall_;
    RealtimeClock clock_;
    std::uint64_t wakeups_ = 0;
    std::function<bool(Stage)> stopCheck_;
    bool held_ = false;
};

}  // namespace kd::view
