#include "view/driver.h"

#include <QMetaMethod>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kd::view {

Driver::Driver(Machine& machine, std::function<void()> afterRun, QObject* parent, Clock clock)
    : QObject(parent), machine_(machine), afterRun_(std::move(afterRun)), clock_(std::move(clock)) {
    if (!clock_) {
        auto wall = std::make_shared<QElapsedTimer>();
        wall->start();
        clock_ = [wall] { return std::int64_t(wall->nsecsElapsed()); };
    }
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Driver::wake);
    baseWallNs_ = clock_();
    baseVirtual_ = double(machine_.now());
}

double Driver::virtualAt(std::int64_t wallNs) const {
    return paused_ ? baseVirtual_ : baseVirtual_ + double(wallNs - baseWallNs_) * speed_ / 1e6;
}

Millis Driver::virtualNow() const {
    // Never behind what the machine has already seen.
    return std::max(Millis(std::floor(virtualAt(clock_()))), machine_.now());
}

void Driver::rebase() {
    const std::int64_t ns = clock_();
    baseVirtual_ = virtualAt(ns);
    baseWallNs_ = ns;
}

void Driver::setSpeed(double factor) {
    if (factor <= 0) return;
    rebase();
    speed_ = factor;
    arm();
}

void Driver::setPaused(bool on) {
    if (on == paused_) return;
    rebase();
    paused_ = on;
    arm();
}

void Driver::act(const std::function<void()>& work) {
    // Bring the clock up to now first, so what the click enables counts from now.
    runDue(virtualNow());
    work();
    arm();
    if (afterRun_) afterRun_();
}

void Driver::wake() {
    ++wakeups_;
    const Millis now = virtualNow();
    if (const auto due = machine_.timers().next()) emit woke(due->due, now);
    runDue(now);
    arm();
    if (afterRun_) afterRun_();
}

void Driver::runDue(Millis now) {
    Scheduler& t = machine_.timers();
    // Without a listener the scheduler calls the machine directly.
    static const QMetaMethod tickedSignal = QMetaMethod::fromSignal(&Driver::ticked);
    if (!isSignalConnected(tickedSignal)) return t.runCaughtUp(now, machine_);
    t.runCaughtUp(now, [this](Stage s) {
        machine_(s);
        emit ticked(s);
    });
}

void Driver::arm() {
    const auto next = machine_.timers().next();
    if (!next || paused_) {
        timer_.stop();
        return;
    }
    // Wall time until the due tick, rounded up: a timer that fires early would
    // find nothing due and only have to sleep again.
    const double virtualAhead = double(next->due) - virtualAt(clock_());
    const double wallMs = std::max(0.0, virtualAhead / speed_);
    timer_.start(int(std::min(std::ceil(wallMs), 1e9)));
}

}  // namespace kd::view
