// The trace the page can ask for: lines "ms stage" of every tick run, as
// `kd --simulate --trace` writes them (idle poll checks left out).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "sim/run.h"

namespace kd::web {

class TraceLog {
public:
    void setOn(bool on) { on_ = on; }
    std::string take() { return std::exchange(text_, {}); }
    // After a stage's handler: the tick is written once the scheduler has
    // counted it (`ticksBefore` is its count then; an idle poll check is not
    // counted).
    void ran(Millis at, Stage s, std::uint64_t ticksBefore) {
        if (on_) pending_ = Pending{at, s, ticksBefore};
    }
    // The tick held back by ran(), written if it was counted by now.
    void flush(std::uint64_t ticksNow) {
        if (pending_ && ticksNow != pending_->ticksBefore) appendTraceLine(text_, pending_->at, pending_->stage);
        pending_.reset();
    }
    // Every stage a jump runs, written as it runs ({} while off).
    std::function<void(Stage)> during(std::function<Millis()> now) {
        if (!on_) return {};
        return [this, now = std::move(now)](Stage s) { text_ += std::to_string(now()) + ' ' + std::string(name(s)) + '\n'; };
    }

private:
    struct Pending {
        Millis at;
        Stage stage;
        std::uint64_t ticksBefore;
    };
    bool on_ = false;
    std::string text_;
    std::optional<Pending> pending_;
};

}  // namespace kd::web
