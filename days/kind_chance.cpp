/*
 * Finds a kind's chance per game and words it for the player. kindChance picks the mode's fraction
 * from the gallery's numbers, and collectionLine puts its inverse through gamesText, trying normal
 * mode first and probability change only when that has no chance.
 */
#include "days/kind_chance.h"

#include <cmath>

#include "sim/gallery.h"

namespace kd {

using namespace rules;

std::optional<Fraction> kindChance(GameKind k, bool pc) {
    // The gallery works every kind's chance out from the draws; the record
    // shows the same fractions.
    const KindChance c = chanceOf(k);
    const Fraction f = pc ? c.perPcGame : c.perNormalGame;
    if (f.num == 0) return std::nullopt;
    return f;
}

std::string gamesText(double games) {
    // Rounding to whole tenths first lets a carry reach the integer part: 9.96 becomes 100 tenths,
    // then "10.0".
    const auto tenths = static_cast<std::int64_t>(std::llround(games * 10));
    std::string whole = std::to_string(tenths / 10);
    // Working from the right keeps the positions still to come valid.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    return whole + "." + std::to_string(tenths % 10);
}

std::string collectionLine(GameKind k, std::int64_t seen) {
    std::string line = std::string(kindCaption(k)) + ": " + std::to_string(seen) + (seen == 1 ? " time" : " times");
    if (const auto c = kindChance(k, false))
        line += ", 1 in " + gamesText(c->inverse()) + " normal games";
    else if (const auto p = kindChance(k, true))
        line += p->num == p->den ? ", every probability-change game"
                                 : ", 1 in " + gamesText(p->inverse()) + " probability-change games";
    return line;
}

}  // namespace kd
