#include "machine/scheduler.h"

#include <algorithm>

namespace kd {

Scheduler::Scheduler() {
    for (std::size_t i = 0; i < kStageCount; ++i) slots_[i].interval = kStages[i].interval;
    active_.reserve(kStageCount);
    sleepers_.reserve(kStageCount);
}

void Scheduler::schedule(Slot& s, Millis from) {
    s.due = from + s.interval;
    s.seq = ++seq_;
}

void Scheduler::activate(int i) {
    active_.push_back(static_cast<std::uint8_t>(i));
}

void Scheduler::deactivate(int i) {
    auto it = std::find(active_.begin(), active_.end(), static_cast<std::uint8_t>(i));
    if (it != active_.end()) {
        *it = active_.back();
        active_.pop_back();
    }
}

void Scheduler::enable(Stage st) {
    Slot& s = slot(st);
    mutated();
    if (s.enabled) return;
    s.enabled = true;
    schedule(s, now_);
    activate(static_cast<int>(index(st)));
}

void Scheduler::disable(Stage st) {
    Slot& s = slot(st);
    mutated();
    if (!s.enabled) return;
    s.enabled = false;
    s.asleep = false;
    deactivate(static_cast<int>(index(st)));
}

void Scheduler::setInterval(Stage st, int ms) {
    Slot& s = slot(st);
    mutated();
    s.interval = ms < 1 ? 1 : ms;
    if (s.enabled) schedule(s, now_);
}

void Scheduler::changed() {
    // A sleeping poll kept checking, once a millisecond, while it slept; the
    // first check that can see the change is the one at the present moment,
    // after every tick already due now (they were all scheduled before it).
    for (std::uint8_t i : sleepers_) {
        Slot& s = slots_[i];
        if (!s.asleep) continue;
        s.asleep = false;
        if (s.due < now_) s.due = now_;
    }
    sleepers_.clear();
}

int Scheduler::pick() const {
    int best = -1;
    for (std::uint8_t i : active_) {
        const Slot& s = slots_[i];
        if (s.asleep) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const Slot& b = slots_[best];
        if (s.due < b.due || (s.due == b.due && s.seq < b.seq)) best = i;
    }
    return best;
}

std::optional<Scheduler::Event> Scheduler::next() const {
    const int i = pick();
    if (i < 0) return std::nullopt;
    return Event{slots_[i].due, static_cast<Stage>(i)};
}

}  // namespace kd
