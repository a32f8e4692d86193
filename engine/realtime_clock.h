#pragma once
// Real time for the faces that play as people watch (the window, the page):
// wall time mapped to virtual ms through a speed factor and a pause switch,
// and what a wake-up may run.
//
// Every tick runs at its exact virtual time, however late the wake-up, so a
// seeded window follows the very run of `kd --simulate --seed S`. Lateness
// is judged in wall time: a wake-up up to kHoldWallMs behind the earliest due
// tick catches up at once (at x8 a 60 Hz frame is 133 virtual ms, and on
// time). One further behind (the process was stopped, the machine starved
// it) holds the virtual clock: the time beyond the due tick is dropped, as a
// pause would drop it, and play goes on from that tick instead of racing
// through seconds of the run or skipping its ticks.
//
// Wall time is given by the caller in nanoseconds of any steady clock.
#include <array>
#include <cstdint>
#include <optional>

namespace kd {

class RealtimeClock {
public:
    using Millis = std::int64_t;
    static constexpr double kHoldWallMs = 250;
    // The speeds a face offers, slowest first; a step from one not among
    // them, or past either end, stays where it is.
    static constexpr std::array<int, 4> kSpeeds{1, 2, 4, 8};
    static constexpr int fasterThan(int speed) { return step(speed, +1); }
    static constexpr int slowerThan(int speed) { return step(speed, -1); }
    // Above this speed the cues are not heard: sped-up sound is noise.
    static constexpr int kFastestAudibleSpeed = 2;
    static constexpr bool audibleAt(double speed) { return speed <= kFastestAudibleSpeed; }

    // Virtual `v` happens at wall `wallNs`; from there the clock runs on.
    void anchor(std::int64_t wallNs, Millis v);

    double speed() const { return speed_; }
    bool audible() const { return audibleAt(speed_); }
    bool paused() const { return paused_; }
    // Both keep the virtual time continuous.
    void setSpeed(double factor, std::int64_t wallNs);
    void setPaused(bool on, std::int64_t wallNs);

    double virtualAt(std::int64_t wallNs) const {
        return paused_ ? baseVirtual_ : baseVirtual_ + double(wallNs - baseWallNs_) * speed_ / 1e6;
    }

    // The virtual ms a wake-up at `wallNs` runs to (every tick due up to it,
    // at its own time): never before `machineNow`; when the earliest due tick
    // `due` is more than kHoldWallMs of wall time behind, `due` itself, and
    // the clock is held there.
    Millis wake(std::int64_t wallNs, std::optional<Millis> due, Millis machineNow);

    // Wall ns from `wallNs` until virtual `v` comes (0 if it has); nothing
    // while paused.
    std::optional<std::int64_t> wallUntil(Millis v, std::int64_t wallNs) const;

    // The sound's own clock at virtual `v`, in ms: it runs with the wall
    // clock (sound is not sped up), stands while paused and skips what a
    // hold dropped. Starts at 0 with the clock.
    Millis soundAt(Millis v) const;

    // Holds so far.
    std::uint64_t holds() const { return holds_; }

private:
    static constexpr int step(int speed, int by) {
        for (std::size_t i = 0; i < kSpeeds.size(); ++i)
            if (kSpeeds[i] == speed) {
                const std::size_t j = by > 0 ? (i + 1 < kSpeeds.size() ? i + 1 : i) : (i > 0 ? i - 1 : i);
                return kSpeeds[j];
            }
        return speed;
    }

    void rebase(std::int64_t wallNs, double virtualNow);

    std::int64_t baseWallNs_ = 0;
    double baseVirtual_ = 0;
    double baseSound_ = 0;  // the sound clock at baseVirtual_
    double speed_ = 1;
    bool paused_ = false;
    std::uint64_t holds_ = 0;
};

}  // namespace kd
