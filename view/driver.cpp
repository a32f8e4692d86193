#include "view/driver.h"

#include <QMetaMethod>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kd::view {

Driver::Driver(Session& session, std::function<void()> afterRun, QObject* parent, Clock clock)
    : QObject(parent), session_(session), afterRun_(std::move(afterRun)), wall_(std::move(clock)) {
    if (!wall_) {
        auto wall = std::make_shared<QElapsedTimer>();
        wall->start();
        wall_ = [wall] { return std::int64_t(wall->nsecsElapsed()); };
    }
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Driver::wake);
    clock_.anchor(wall_(), session_.now());
}

Millis Driver::virtualNow() const {
    // Never behind what the machine has already seen.
    return std::max(Millis(std::floor(clock_.virtualAt(wall_()))), session_.now());
}

void Driver::setSpeed(double factor) {
    clock_.setSpeed(factor, wall_());
    arm();
}

void Driver::setPaused(bool on) {
    clock_.setPaused(on, wall_());
    arm();
}

void Driver::act(const std::function<void()>& work) {
    // Bring the clock up to now first, so what the click enables counts from now.
    runDue(session_.wake(clock_, wall_()).to);
    work();
    arm();
    if (afterRun_) afterRun_();
}

void Driver::wake() {
    ++wakeups_;
    const std::int64_t wall = wall_();
    if (const auto due = session_.nextTickDue()) emit woke(*due, virtualNow());
    runDue(session_.wake(clock_, wall).to);
    arm();
    if (afterRun_) afterRun_();
}

void Driver::resync() {
    clock_.anchor(wall_(), session_.now());
    arm();
    if (afterRun_) afterRun_();
}

void Driver::runDue(Millis until) {
    if (stopCheck_) {
        // One tick at a time, so that a stop holds the clock at its tick.
        while (session_.runNextTick(until, [this](Stage s) {
            emit ticked(s);
            held_ = stopCheck_(s);
        })) {
            if (held_) {
                held_ = false;
                clock_.anchor(wall_(), session_.now());
                emit stopped();
                return;
            }
        }
        if (until > session_.now()) session_.runUntil(until);  // nothing due: the clock moves on
        return;
    }
    // Without a listener the ticks run without a word after each.
    static const QMetaMethod tickedSignal = QMetaMethod::fromSignal(&Driver::ticked);
    if (!isSignalConnected(tickedSignal)) return session_.runUntil(until);
    session_.runUntil(until, [this](Stage s) { emit ticked(s); });
}

void Driver::arm() {
    const auto ns = session_.wallUntilNextTick(clock_, wall_());
    if (!ns) {
        timer_.stop();
        return;
    }
    // Rounded up: a timer that fires early would find nothing due and only
    // have to sleep again.
    const double ms = std::ceil(double(*ns) / 1e6);
    timer_.start(int(std::min(ms, 1e9)));
}

}  // namespace kd::view
