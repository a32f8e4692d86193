#include "engine/scheduler.h"

namespace kd {

Scheduler::Scheduler() {
    for (std::size_t i = 0; i < kStageCount; ++i) slots_[i].interval = kStages[i].interval;
    sleepers_.reserve(kStageCount);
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
    drop(i);
}

void Scheduler::setInterval(Stage st, int ms) {
    const auto i = static_cast<std::uint8_t>(index(st));
    Slot& s = slots_[i];
    mutated();
    assert((kStages[i].kind != StageKind::Poll || ms == 1) && "a poll checks every millisecond");
    s.interval = ms < 1 ? 1 : ms;
    if (s.enabled) schedule(i, now_);
}

void Scheduler::wake() {
    // A sleeping poll kept checking, once a millisecond, while it slept; the
    // first check that can see the change is the one at the present moment,
    // after every tick already due now (they were all scheduled before it).
    for (std::uint8_t i : sleepers_) {
        Slot& s = slots_[i];
        if (!s.asleep) continue;
        s.asleep = false;
        put(entry(i, sleepDue_[i] < now_ ? now_ : sleepDue_[i], sleepSeq_[i]), -1);
    }
    sleepers_.clear();
}

}  // namespace kd
