// What the page's live region says, as keys the page words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/events.h"

namespace kd::web {

// What a screen reader is told, as keys the page words in its language:
// the reach, the performance that plays it out, the notices, the jackpot and
// the mode.
class News final : public GameEvents {
public:
    void reachFormed() override { add("reach"); }
    void lotteryDrawn(bool, Performance p) override {
        if (p == Performance::Super || p == Performance::SuperRevival) add("super");
        if (p == Performance::Group || p == Performance::GroupRevival) add("group");
    }
    void noticesArmed(Notice n, bool premiumLamp) override {
        if (n == Notice::Spear) add("spear");
        if (n == Notice::PremiumRing) add("ring");
        if (n == Notice::MiniCharacters) add("mini");
        if (premiumLamp) add("premium");
    }
    void jackpotWon(Jackpot j, bool relottery, std::int64_t) override {
        add(relottery ? "relottery" : j == Jackpot::ProbabilityChange ? "jackpot-pc" : "jackpot");
    }
    void modeChanged(bool pcMode) override { add(pcMode ? "pc-on" : "pc-off"); }
    std::string take() {
        std::string s = "[" + pending_ + "]";
        pending_.clear();
        return s;
    }

private:
    void add(std::string_view key) {
        if (!pending_.empty()) pending_ += ',';
        pending_ += '"';
        pending_ += key;
        pending_ += '"';
    }
    std::string pending_;
};

}  // namespace kd::web
