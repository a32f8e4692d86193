#include "engine/scheduler.h"

namespace kd {

Scheduler::Scheduler() {
    for (std::size_t i = 0; i < kStageCount; ++i) slots_[i].interval = kStages[i].interval;
    sleepers_.reserve(kStageCount);
}

void Scheduler::addLive(std::uint8_t i, Millis due, std::uint64_t seq) {
    slots_[i].live = liveCount_;
    live_[static_cast<std::size_t>(liveCount_++)] = {due, seq, i};
    picked_ = kStale;
}

void Scheduler::removeLive(std::uint8_t i) {
    const int at = slots_[i].live;
    if (at < 0) return;
    const Live last = live_[static_cast<std::size_t>(--liveCount_)];
    live_[static_cast<std::size_t>(at)] = last;
    slots_[last.stage].live = at;
    slots_[i].live = -1;
    picked_ = kStale;
}

void Scheduler::enable(Stage st) {
    const auto i = static_cast<std::uint8_t>(index(st));
    Slot& s = slots_[i];
    mutated();
    if (s.enabled) return;
    s.enabled = true;
    schedule(i, now_);
}

void Scheduler::disable(Stage st) {
    const auto i = static_cast<std::uint8_t>(index(st));
    Slot& s = slots_[i];
    mutated();
    if (!s.enabled) return;
    s.enabled = false;
    s.asleep = false;
    removeLive(i);
}

void Scheduler::setInterval(Stage st, int ms) {
    const auto i = static_cast<std::uint8_t>(index(st));
    Slot& s = slots_[i];
    mutated();
    s.interval = ms < 1 ? 1 : ms;
    if (s.enabled) schedule(i, now_);
}

void Scheduler::changed() {
    // A sleeping poll kept checking, once a millisecond, while it slept; the
    // first check that can see the change is the one at the present moment,
    // after every tick already due now (they were all scheduled before it).
    for (std::uint8_t i : sleepers_) {
        Slot& s = slots_[i];
        if (!s.asleep) continue;
        s.asleep = false;
        addLive(i, sleepDue_[i] < now_ ? now_ : sleepDue_[i], sleepSeq_[i]);
    }
    sleepers_.clear();
}

std::optional<Scheduler::Event> Scheduler::next() const {
    const int k = picked();
    if (k < 0) return std::nullopt;
    return Event{live_[static_cast<std::size_t>(k)].due, static_cast<Stage>(live_[static_cast<std::size_t>(k)].stage)};
}

}  // namespace kd
