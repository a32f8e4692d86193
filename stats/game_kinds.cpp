#include "stats/game_kinds.h"

namespace kd {

std::optional<GameKind> parseGameKind(std::string_view name) {
    for (std::size_t i = 0; i < kGameKindNames.size(); ++i)
        if (kGameKindNames[i] == name) return static_cast<GameKind>(i);
    return std::nullopt;
}

std::string_view toString(GameKind k) { return kGameKindNames[static_cast<std::size_t>(k)]; }

std::string gameKindList() {
    std::string s;
    for (std::string_view n : kGameKindNames) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

bool matches(const GameRecord& g, GameKind k) {
    switch (k) {
        case GameKind::Jackpot: return g.jackpot != Jackpot::None;
        case GameKind::PcJackpot: return g.jackpot == Jackpot::ProbabilityChange;
        case GameKind::Relottery: return g.relottery;
        case GameKind::Revival: return g.performance == Performance::Revival;
        case GameKind::Super: return g.performance == Performance::Super;
        case GameKind::SuperRevival: return g.performance == Performance::SuperRevival;
        case GameKind::Group: return g.performance == Performance::Group;
        case GameKind::Spear: return g.notice == Notice::Spear;
        case GameKind::PremiumLamp: return g.premiumLamp;
        case GameKind::PremiumRing: return g.notice == Notice::PremiumRing;
        case GameKind::MiniCharacters: return g.notice == Notice::MiniCharacters;
    }
    return false;
}

}  // namespace kd
