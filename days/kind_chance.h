#pragma once
// The exact chance that one game shows a kind, in normal or in
// probability-change mode, from the machine's draws (machine/rules.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/rules.h"
#include "stats/game_kinds.h"

namespace kd {

// None where the kind cannot happen in that mode (pc-mode in a normal game).
std::optional<rules::Fraction> kindChance(GameKind k, bool pcMode);

// "プレミアムリング: 2 times, 1 in 1,209.6 normal games" (a kind only seen in
// probability-change mode gives its chance there).
std::string collectionLine(GameKind k, std::int64_t seen);
// "1,209.6": games per event, one decimal, thousands grouped.
std::string gamesText(double games);

}  // namespace kd
