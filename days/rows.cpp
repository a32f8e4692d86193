/*
 * Builds the JSON text of a day and of one finished game by plain concatenation, with no escaping,
 * so the names that go in must hold no quotes or backslashes. dayJson reads what the DayBook has
 * gathered so far, while gameJson needs only the record it is given.
 */
#include "days/rows.h"

namespace kd {

namespace {
const char* flag(bool b) { return b ? "true" : "false"; }
}  // namespace

std::string dayJson(const DayBook& book) {
    const DaySummary& d = book.summary();
    std::string o = "{\"seed\":\"" + std::to_string(d.seed) + "\",\"started_ms\":" + std::to_string(d.startedMs) +
                    ",\"last_ms\":" + std::to_string(d.lastMs) + ",\"ended\":" + flag(d.ended) +
                    ",\"games\":" + std::to_string(d.games);
    // board and kBoardKeys share one index, so the order of kBoardKeys decides which name each
    // counter gets.
    for (std::size_t i = 0; i < kBoardKeys.size(); ++i)
        o += ",\"" + std::string(kBoardKeys[i].name) + "\":" + std::to_string(d.board[i]);
    o += ",\"longest_drought\":" + std::to_string(d.longestDrought) +
         ",\"deepest_fall\":" + std::to_string(d.deepestFall) + ",\"first_hits\":" + std::to_string(d.firstHits) +
         ",\"longest_streak\":" + std::to_string(d.longestStreak) + ",\"jackpots\":[";
    bool first = true;
    for (const DayJackpot& j : book.jackpots()) {
        if (!first) o += ',';
        first = false;
        o += "{\"game\":" + std::to_string(j.game) + ",\"spins\":" + std::to_string(j.spins) + ",\"kind\":\"" +
             std::string(toString(j.kind)) + "\",\"relottery\":" + flag(j.relottery) + ",\"performance\":\"" +
             std::string(toString(j.performance)) + "\"}";
    }
    o += "],\"seen\":{";
    // Kinds never seen are written with a count of 0, so the object has the same keys for each
    // day. Only the first key goes without a leading comma.
    for (std::size_t k = 0; k < kGameKinds.size(); ++k)
        o += (k ? ",\"" : "\"") + std::string(kGameKinds[k].name) + "\":" + std::to_string(book.seen()[k]);
    return o + "}}";
}

std::string gameJson(const GameRecord& g) {
    // Without a jackpot spins_at_hit is written as 0 whatever the record holds, as
    // DayStore::writeGame does.
    return "{\"number\":" + std::to_string(g.number) + ",\"pc_mode\":" + flag(g.pcMode) + ",\"reach\":" + flag(g.reach) +
           ",\"performance\":\"" + std::string(toString(g.performance)) + "\",\"hit\":" + flag(g.hit) +
           ",\"jackpot\":\"" + std::string(toString(g.jackpot)) + "\",\"relottery\":" + flag(g.relottery) +
           ",\"spins_at_hit\":" + std::to_string(g.jackpot != Jackpot::None ? g.spinsAtHit : 0) +
           ",\"points\":" + std::to_string(g.points) + ",\"notice\":\"" + std::string(toString(g.notice)) +
           "\",\"premium_lamp\":" + flag(g.premiumLamp) + "}";
}

}  // namespace kd
