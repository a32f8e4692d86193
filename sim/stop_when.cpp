/*
 * Turns machine events and stage ticks into at most one pending stop, and converts the conditions
 * to and from text. Some events ask for a stop directly; the lottery and notice events only arm a
 * flag, and tick() asks once the stage that shows the result arrives. The first request is kept
 * until take() collects it, so the order of checks within a handler decides which reason wins.
 */
#include "sim/stop_when.h"

#include <charconv>
#include <vector>

#include "model/board.h"

namespace kd {

namespace {

std::string signedText(std::int64_t v) { return (v > 0 ? "+" : "") + std::to_string(v); }

struct Words {
    const char* ja;
    const char* en;
};

Words words(StopReason r) {
    switch (r) {
        case StopReason::Reach: return {"リーチ", "reach"};
        case StopReason::SuperReach: return {"スーパーリーチ", "super reach"};
        case StopReason::Jackpot: return {"大当たり", "jackpot"};
        case StopReason::PcMode: return {"確変突入", "probability-change mode"};
        case StopReason::PremiumLamp: return {"プレミアムランプ", "premium lamp"};
        case StopReason::PremiumRing: return {"プレミアムリング", "premium ring"};
        case StopReason::Drought: return {"ハマり", "drought"};
        case StopReason::Game: return {"回転目", "game"};
        case StopReason::PointsLow: return {"ポイント", "points"};
        case StopReason::PointsHigh: return {"ポイント", "points"};
    }
    return {"", ""};
}

// from_chars takes no leading plus, so it is dropped first: "+500" gives 500. Text left over
// ("12x"), an empty string or a value beyond 64 bits gives nothing.
std::optional<std::int64_t> number(std::string_view s) {
    std::int64_t v = 0;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// The four reasons with a number replace the plain words with the bound from c: a drought of 500
// reads "drought of 500 spins". A bound that is no longer set reads as 0.
std::string stopText(StopReason r, const StopConditions& c) {
    const Words w = words(r);
    std::string ja = w.ja, en = w.en;
    switch (r) {
        case StopReason::Drought: {
            const std::string n = std::to_string(c.drought.value_or(0));
            ja = "ハマり " + n + "回転";
            en = "drought of " + n + " spins";
            break;
        }
        case StopReason::Game: {
            const std::string n = std::to_string(c.game.value_or(0));
            ja = n + "回転目";
            en = "game " + n;
            break;
        }
        case StopReason::PointsLow:
            ja = "ポイント " + signedText(c.pointsLow.value_or(0)) + " 以下";
            en = "points at or below " + signedText(c.pointsLow.value_or(0));
            break;
        case StopReason::PointsHigh:
            ja = "ポイント " + signedText(c.pointsHigh.value_or(0)) + " 以上";
            en = "points at or above " + signedText(c.pointsHigh.value_or(0));
            break;
        default: break;
    }
    return "停止: " + ja + " (stopped: " + en + ")";
}

std::string toText(const StopConditions& c) {
    std::vector<std::string> parts;
    if (c.reach) parts.emplace_back("reach");
    if (c.superReach) parts.emplace_back("super");
    if (c.jackpot) parts.emplace_back("jackpot");
    if (c.pcMode) parts.emplace_back("pc-mode");
    if (c.premiumLamp) parts.emplace_back("premium-lamp");
    if (c.premiumRing) parts.emplace_back("premium-ring");
    if (c.drought) parts.push_back("drought=" + std::to_string(*c.drought));
    if (c.game) parts.push_back("game=" + std::to_string(*c.game));
    if (c.pointsLow) parts.push_back("low=" + std::to_string(*c.pointsLow));
    if (c.pointsHigh) parts.push_back("high=" + std::to_string(*c.pointsHigh));
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ",") + p;
    return s;
}

// Cuts one item per pass: "drought=500,low=-2000" gives "drought" with 500, then "low" with -2000.
// When find() returns npos, substr() takes the whole rest, so the last item and a bare word come
// out complete. A repeated key keeps its last valid value.
StopConditions stopConditionsFrom(std::string_view text) {
    StopConditions c;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        const std::optional<std::int64_t> v =
            eq == std::string_view::npos ? std::nullopt : number(item.substr(eq + 1));
        if (key == "reach") c.reach = true;
        else if (key == "super") c.superReach = true;
        else if (key == "jackpot") c.jackpot = true;
        else if (key == "pc-mode") c.pcMode = true;
        else if (key == "premium-lamp") c.premiumLamp = true;
        else if (key == "premium-ring") c.premiumRing = true;
        // A drought or a game of none or fewer spins never comes.
        else if (key == "drought" && v && *v > 0) c.drought = v;
        else if (key == "game" && v && *v > 0) c.game = v;
        else if (key == "low" && v) c.pointsLow = v;
        else if (key == "high" && v) c.pointsHigh = v;
    }
    return c;
}

void StopWhen::set(const StopConditions& c) {
    c_ = c;
    // Points are judged as they cross a bound: a bound set beyond where
    // the points stand stops only when they come back over it.
    lastPoints_ = count(w_, row::Points);
}

std::optional<StopReason> StopWhen::take() {
    const std::optional<StopReason> r = pending_;
    pending_.reset();
    return r;
}

void StopWhen::tick(Stage s) {
    switch (s) {
        case Stage::Pre1:
            // The flag is dropped even when its condition is off, so ticking the box later can't
            // stop for a lamp already shown.
            if (awaitLamp_ && c_.premiumLamp) ask(StopReason::PremiumLamp);
            awaitLamp_ = false;
            break;
        case Stage::Sun1:  // the first step of the notice shows the rings
            if (awaitRing_ && c_.premiumRing) ask(StopReason::PremiumRing);
            awaitRing_ = false;
            break;
        // Whichever of these stages comes first uses up the flag, so later ones in the same game
        // don't ask again.
        case Stage::Hit3:
        case Stage::Hit4:
        case Stage::Out2:  // the super reach's opening: frames and the rainbow ring
            if (awaitSuper_ && c_.superReach) ask(StopReason::SuperReach);
            awaitSuper_ = false;
            break;
        default: break;
    }
}

// Asks only on a crossing: with low at -2000, going from -1950 to -2010 asks, and a further fall
// to -2060 doesn't, since the last value was already past the bound. Standing exactly on a bound
// counts as being past it.
void StopWhen::checkPoints() {
    const std::int64_t p = count(w_, row::Points);
    if (c_.pointsLow && p <= *c_.pointsLow && lastPoints_ > *c_.pointsLow) ask(StopReason::PointsLow);
    if (c_.pointsHigh && p >= *c_.pointsHigh && lastPoints_ < *c_.pointsHigh) ask(StopReason::PointsHigh);
    lastPoints_ = p;
}

void StopWhen::gameStarted(std::int64_t number, bool) {
    // A flag whose stage never came must not carry over into this game.
    awaitLamp_ = awaitRing_ = awaitSuper_ = false;
    if (c_.game && number == *c_.game) ask(StopReason::Game);
    // Equality makes this ask once as the count passes N; set to 500 when the count is already
    // 600, it waits for a later drought.
    if (c_.drought && count(w_, row::CurrentSpins) == *c_.drought) ask(StopReason::Drought);
    checkPoints();  // a normal game has just cost its points
}

void StopWhen::reachFormed() {
    if (c_.reach) ask(StopReason::Reach);
}

void StopWhen::lotteryDrawn(bool, Performance p) {
    // Armed whatever the conditions say; tick() reads them only when the stage comes, so a box
    // ticked in between still counts.
    awaitSuper_ = p == Performance::Super || p == Performance::SuperRevival || p == Performance::Group ||
                  p == Performance::GroupRevival;
}

void StopWhen::noticesArmed(Notice n, bool premiumLamp) {
    awaitRing_ = n == Notice::PremiumRing;
    awaitLamp_ = premiumLamp;
}

void StopWhen::jackpotWon(Jackpot, bool, std::int64_t) {
    if (c_.jackpot) ask(StopReason::Jackpot);
}

void StopWhen::modeChanged(bool pcMode) {
    if (pcMode && c_.pcMode) ask(StopReason::PcMode);
}

void StopWhen::gameEnded(std::int64_t) { checkPoints(); }  // a jackpot has paid

}  // namespace kd
