/*
 * Readings are offsets from one base point of wall, virtual and sound time. Changing speed or
 * pause first moves that point to the present, so the new setting touches later time only. A
 * wake-up that is too late moves it to the due tick instead.
 */
#include "engine/realtime_clock.h"

#include <algorithm>
#include <cmath>

namespace kd {

void RealtimeClock::rebase(std::int64_t wallNs, double virtualNow) {
    // Uses the old base and the speed that stretch ran at, so it comes before both are replaced.
    baseSound_ = baseSound_ + (virtualNow - baseVirtual_) / speed_;
    baseVirtual_ = virtualNow;
    baseWallNs_ = wallNs;
}

void RealtimeClock::anchor(std::int64_t wallNs, Millis v) { rebase(wallNs, double(v)); }

void RealtimeClock::setSpeed(double factor, std::int64_t wallNs) {
    // Written this way round, the test turns away NaN too.
    if (!(factor > 0)) return;
    rebase(wallNs, virtualAt(wallNs));
    speed_ = factor;
}

void RealtimeClock::setPaused(bool on, std::int64_t wallNs) {
    if (on == paused_) return;
    rebase(wallNs, virtualAt(wallNs));
    paused_ = on;
}

RealtimeClock::Millis RealtimeClock::wake(std::int64_t wallNs, std::optional<Millis> due, Millis machineNow) {
    const Millis target = std::max(Millis(std::floor(virtualAt(wallNs))), machineNow);
    if (!due || target <= *due) return target;
    const double lateWallMs = double(target - *due) / speed_;
    // At x8, 2000 virtual ms late is 250 wall ms and catches up; 2008 is 251 and holds.
    if (lateWallMs <= kHoldWallMs) return target;
    // Held: the clock goes on from the due tick, and the sound clock with it.
    ++holds_;
    const double soundAtDue = baseSound_ + (double(*due) - baseVirtual_) / speed_;
    baseVirtual_ = double(*due);
    baseWallNs_ = wallNs;
    baseSound_ = soundAtDue;
    return *due;
}

std::optional<std::int64_t> RealtimeClock::wallUntil(Millis v, std::int64_t wallNs) const {
    if (paused_) return std::nullopt;
    const double ahead = double(v) - virtualAt(wallNs);
    if (ahead <= 0) return 0;
    // Rounded up so the wait does not end short of v: 3 virtual ms at x8 give 375000 ns.
    return std::int64_t(std::ceil(ahead / speed_ * 1e6));
}

RealtimeClock::Millis RealtimeClock::soundAt(Millis v) const {
    return Millis(std::floor(baseSound_ + (double(v) - baseVirtual_) / speed_));
}

}  // namespace kd
