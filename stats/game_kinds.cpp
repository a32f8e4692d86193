/*
 * Maps a kind of game to its table row and names, and tests whether a game record is of that kind.
 * Lookups by kind index the table directly, which the compile-time order check makes valid; lookup
 * by name scans the rows. The kinds overlap, so one record can match several.
 */
#include "stats/game_kinds.h"

namespace kd {

namespace {
// The table is in the enum's order, so a kind is its own row's index.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < kGameKinds.size(); ++i)
        if (static_cast<std::size_t>(kGameKinds[i].kind) != i) return false;
    return true;
}
// Reordering the enum or the table alone stops the build here. The check walks the rows only, so
// an enumerator added at the end needs its row added with it.
static_assert(inOrder());
}  // namespace

// The match is exact and case-sensitive; an unknown or empty name gives nullopt.
std::optional<GameKind> parseGameKind(std::string_view name) {
    for (const GameKindRow& r : kGameKinds)
        if (r.name == name) return r.kind;
    return std::nullopt;
}

const GameKindRow& gameKindRow(GameKind k) { return kGameKinds[static_cast<std::size_t>(k)]; }
std::string_view toString(GameKind k) { return gameKindRow(k).name; }
std::string_view japaneseName(GameKind k) { return gameKindRow(k).japanese; }
std::string_view englishName(GameKind k) { return gameKindRow(k).english; }
std::string_view kindCaption(GameKind k) { return gameKindRow(k).caption; }

std::string gameKindList() {
    std::string s;
    for (const GameKindRow& r : kGameKinds) {
        if (!s.empty()) s += ", ";
        s += r.name;
    }
    return s;
}

bool matches(const GameRecord& g, GameKind k) {
    switch (k) {
        case GameKind::Jackpot: return g.jackpot != Jackpot::None;
        case GameKind::PcJackpot: return g.jackpot == Jackpot::ProbabilityChange;
        case GameKind::OrdinaryJackpot: return g.jackpot == Jackpot::Ordinary;
        case GameKind::Relottery: return g.relottery;
        case GameKind::PcMode: return g.pcMode;
        case GameKind::Reach: return g.reach;
        // The reach is required because a game without one also has hit false.
        case GameKind::Miss: return g.reach && !g.hit;
        case GameKind::NormalReach: return g.performance == Performance::Normal;
        case GameKind::Revival: return g.performance == Performance::Revival;
        case GameKind::Super: return g.performance == Performance::Super;
        case GameKind::SuperRevival: return g.performance == Performance::SuperRevival;
        case GameKind::Group: return g.performance == Performance::Group;
        case GameKind::GroupRevival: return g.performance == Performance::GroupRevival;
        case GameKind::Spear: return g.notice == Notice::Spear;
        case GameKind::PremiumRing: return g.notice == Notice::PremiumRing;
        case GameKind::MiniCharacters: return g.notice == Notice::MiniCharacters;
        case GameKind::PremiumLamp: return g.premiumLamp;
    }
    // Reached only by a value outside the enum.
    return false;
}

}  // namespace kd
