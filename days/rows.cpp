#include "days/rows.h"

namespace kd {

void writeJackpotsJson(JsonWriter& j, const std::vector<DayJackpot>& jackpots) {
    j.beginArray();
    for (const DayJackpot& h : jackpots) {
        j.beginObject().member("game", h.game).member("spins", h.spins).member("kind", toString(h.kind));
        j.member("relottery", h.relottery).member("performance", toString(h.performance)).endObject();
    }
    j.endArray();
}

std::string dayJson(const DayBook& book) {
    const DaySummary& d = book.summary();
    JsonWriter j;
    j.beginObject().member("seed", std::to_string(d.seed)).member("started_ms", d.startedMs);
    j.member("last_ms", d.lastMs).member("ended", d.ended).member("games", d.games);
    for (std::size_t i = 0; i < kBoardKeys.size(); ++i) j.member(kBoardKeys[i].name, d.board[i]);
    j.member("longest_drought", d.longestDrought).member("deepest_fall", d.deepestFall);
    j.member("first_hits", d.firstHits).member("longest_streak", d.longestStreak).key("jackpots");
    writeJackpotsJson(j, book.jackpots());
    j.key("seen").beginObject();
    for (std::size_t k = 0; k < kGameKinds.size(); ++k) j.member(kGameKinds[k].name, book.seen()[k]);
    j.endObject().endObject();
    return j.take();
}

std::string gameJson(const GameRecord& g) {
    JsonWriter j;
    j.beginObject().member("number", g.number).member("pc_mode", g.pcMode).member("reach", g.reach);
    j.member("performance", toString(g.performance)).member("hit", g.hit).member("jackpot", toString(g.jackpot));
    j.member("relottery", g.relottery).member("spins_at_hit", g.jackpot != Jackpot::None ? g.spinsAtHit : 0);
    j.member("points", g.points).member("notice", toString(g.notice)).member("premium_lamp", g.premiumLamp);
    j.endObject();
    return j.take();
}

}  // namespace kd
