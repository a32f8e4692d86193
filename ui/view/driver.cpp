#include "ui/view/driver.h"

#include <algorithm>
#include <cmath>

namespace kd::view {

Driver::Driver(Machine& machine, std::function<void()> afterRun, QObject* parent)
    : QObject(parent), machine_(machine), afterRun_(std::move(afterRun)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Driver::wake);
    wall_.start();
    baseVirtual_ = double(machine_.now());
}

Millis Driver::virtualNow() const {
    if (paused_) return Millis(baseVirtual_);
    const double ms = baseVirtual_ + double(wall_.nsecsElapsed() - baseWallNs_) * speed_ / 1e6;
    // Never behind what the machine has already seen.
    return std::max(Millis(std::floor(ms)), machine_.now());
}

void Driver::rebase() {
    const std::int64_t ns = wall_.nsecsElapsed();
    if (!paused_) baseVirtual_ += double(ns - baseWallNs_) * speed_ / 1e6;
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
    machine_.timers().runLate(virtualNow(), machine_);
    work();
    arm();
    if (afterRun_) afterRun_();
}

void Driver::wake() {
    ++wakeups_;
    machine_.timers().runLate(virtualNow(), machine_);
    arm();
    if (afterRun_) afterRun_();
}

void Driver::arm() {
    const auto next = machine_.timers().next();
    if (!next || paused_) {
        timer_.stop();
        return;
    }
    // Wall time until the due tick, rounded up: a timer that fires early would
    // find nothing due and only have to sleep again.
    const double virtualAhead = double(next->due) - (baseVirtual_ + double(wall_.nsecsElapsed() - baseWallNs_) * speed_ / 1e6);
    const double wallMs = std::max(0.0, virtualAhead / speed_);
    timer_.start(int(std::min(std::ceil(wallMs), 1e9)));
}

}  // namespace kd::view
