#include "sim/run.h"

#include <limits>

namespace kd {

RunStats runGames(Machine& m, std::int64_t games, const std::function<void(Stage)>& onTick, Millis startBefore) {
    // The counts come from the machine's own events.
    struct Counter : GameEvents {
        RunStats st;
        void gameStarted(std::int64_t, bool pcMode) override {
            ++st.games;
            st.pcModeGames += pcMode;
        }
        void reachFormed() override { ++st.reaches; }
    } counter;
    RunStats& st = counter.st;
    m.listen(counter);
    struct Unlisten {
        Machine& m;
        GameEvents& l;
        ~Unlisten() { m.ignore(l); }
    } unlisten{m, counter};
    Scheduler& t = m.timers();
    // Progress only moves on and time only forward, so a tick due by this
    // moment cannot find the machine stalled: the last progress is looked up
    // again only past it.
    Millis calm = t.lastProgress().at + kStallMs;
    const bool tell = static_cast<bool>(onTick);
    for (;;) {
        const auto ev = t.next();
        if (ev && ev->stage == Stage::Timer8 && (st.games == games || ev->due >= startBefore)) {
            st.virtualMs = ev->due;
            return st;
        }
        if (!ev || ev->due > calm) {
            const Scheduler::Progress& p = t.lastProgress();
            calm = p.at + kStallMs;
            if (!ev || ev->due > calm) {
                st.stalled = true;
                st.stalledAt = p.at;
                st.stalledAfter = p.stage;
                st.virtualMs = t.now();
                return st;
            }
        }
        if (t.runFirst(m) && tell) onTick(ev->stage);  // idle poll checks left out
    }
}

}  // namespace kd
