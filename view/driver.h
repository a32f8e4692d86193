#pragma once
// Runs the machine's stages in real time: the scheduler's virtual clock is
// mapped to a steady wall clock, and one precise single-shot timer is armed
// for the next due tick. A wake-up a little late (timer granularity, a busy
// moment, the rounding of short intervals at high speed) replays what was due
// at its exact virtual times, so the window follows the very timeline of the
// headless run and no tick of a 10 ms stage is dropped. A wake-up far behind
// (a stalled event loop) runs each due stage once at the present moment and
// counts on from there: no burst of catch-up ticks. With nothing enabled
// there is no timer at all.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "machine/machine.h"

namespace kd::view {

class Driver : public QObject {
    Q_OBJECT

public:
    // A steady wall clock in nanoseconds; tests give one they move by hand.
    using Clock = std::function<std::int64_t()>;

    // `afterRun` is called after every batch of ticks or click (the view
    // repaints what changed). Without a clock, a steady one from now.
    Driver(Machine& machine, std::function<void()> afterRun, QObject* parent = nullptr, Clock clock = {});

    // How far behind (virtual ms) a wake-up may be and still replay exactly.
    static constexpr Millis kCatchUpMs = Scheduler::kCatchUpMs;

    // Virtual milliseconds now, by the wall clock.
    Millis virtualNow() const;

    // Runs a click's work on the machine at the present virtual time, then
    // re-arms and repaints.
    void act(const std::function<void()>& work);

    // Wall-clock pacing: 1 is real time. Both keep the virtual time continuous.
    void setSpeed(double factor);
    void setPaused(bool paused);
    double speed() const { return speed_; }
    bool paused() const { return paused_; }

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

private:
    void arm();
    double virtualAt(std::int64_t wallNs) const;
    void rebase();
    void runDue(Millis now);

    Machine& machine_;
    std::function<void()> afterRun_;
    QTimer timer_;
    Clock clock_;
    std::int64_t baseWallNs_ = 0;  // wall time of the last rebase
    double baseVirtual_ = 0;       // virtual ms at the last rebase
    double speed_ = 1.0;
    bool paused_ = false;
    std::uint64_t wakeups_ = 0;
};

}  // namespace kd::view
