#include "days/kind_chance.h"

#include <cmath>

namespace kd {

using namespace rules;

namespace {
// Shares of the hit performance draw and the miss performance draw.
constexpr Fraction hitShare(int values) { return {values, kHitPerformanceDraw}; }
constexpr Fraction missShare(int values) { return {values, kMissDraw}; }

constexpr int kSpearHits = kLastSpearHit - kPremiumRingValue;       // 3..5
constexpr int kSpearRevivals = kLastSpearRevival - kLastSpearHit;   // 6..7
constexpr int kGroupHits = kLastGroupHit - kLastSpearRevival;       // 8..15
constexpr int kGroupRevivals = kHitPerformanceDraw - 1 - kLastGroupHit;  // 16..19
constexpr int kNormalMisses = kLastNormalMiss + 1;                  // 0..11
constexpr int kSpearMisses = kLastSpearMiss - kLastNormalMiss;      // 12..17
constexpr int kGroupMisses = kMissDraw - 1 - kLastSpearMiss;        // 18..19
constexpr Fraction kLampOnHit{static_cast<std::int64_t>(std::size(kPremiumLampDelays)), kPremiumLampDraw};
constexpr Fraction kOrdinaryPromoted = kPcSymbolChance.complement() * Fraction{1, kRelotteryDraw};
constexpr Fraction plus(Fraction a, Fraction b) { return a + b; }
}  // namespace

std::optional<Fraction> kindChance(GameKind k, bool pc) {
    const Fraction reach = pc ? kReachPc : kReachNormal;
    const Fraction hit = pc ? kHitPc : kHitNormal;
    const Fraction miss = reach * Fraction{(pc ? kHitDrawPc : kHitDrawNormal) - 1, pc ? kHitDrawPc : kHitDrawNormal};
    switch (k) {
        case GameKind::Jackpot: return hit;
        case GameKind::PcJackpot: return hit * kJackpotToPc;
        case GameKind::OrdinaryJackpot: return hit * kJackpotToPc.complement();
        case GameKind::Relottery: return hit * kOrdinaryPromoted;
        case GameKind::PcMode: return pc ? std::optional<Fraction>(Fraction{1, 1}) : std::nullopt;
        case GameKind::Reach: return reach;
        case GameKind::Miss: return miss;
        case GameKind::NormalReach: return plus(hit * hitShare(1), miss * missShare(kNormalMisses));
        case GameKind::Revival: return hit * hitShare(1);
        // The premium ring plays the spear super reach.
        case GameKind::Super: return plus(hit * hitShare(1 + kSpearHits), miss * missShare(kSpearMisses));
        case GameKind::SuperRevival: return hit * hitShare(kSpearRevivals);
        case GameKind::Group: return plus(hit * hitShare(kGroupHits), miss * missShare(kGroupMisses));
        case GameKind::GroupRevival: return hit * hitShare(kGroupRevivals);
        case GameKind::Spear:
            return plus(hit * hitShare(kSpearHits + kSpearRevivals),
                       miss * plus(missShare(kNormalMisses) * Fraction{1, kMissNoticeDraw}, missShare(kSpearMisses)));
        case GameKind::PremiumRing: return hit * hitShare(1);
        case GameKind::MiniCharacters:
            return plus(hit * hitShare(kGroupHits + kGroupRevivals), miss * missShare(kGroupMisses));
        case GameKind::PremiumLamp: return hit * kLampOnHit;
    }
    return std::nullopt;
}

std::string_view kindCaption(GameKind k) {
    switch (k) {
        case GameKind::Jackpot: return "大当たり";
        case GameKind::PcJackpot: return "確変当たり";
        case GameKind::OrdinaryJackpot: return "通常当たり";
        case GameKind::Relottery: return "再抽選";
        case GameKind::PcMode: return "確変中のゲーム";
        case GameKind::Reach: return "リーチ";
        case GameKind::Miss: return "リーチはずれ";
        case GameKind::NormalReach: return "ノーマルリーチ";
        case GameKind::Revival: return "ノーマル復活";
        case GameKind::Super: return "スーパーリーチ";
        case GameKind::SuperRevival: return "スーパー復活";
        case GameKind::Group: return "キャラ群スーパー";
        case GameKind::GroupRevival: return "キャラ群復活";
        case GameKind::Spear: return "槍予告";
        case GameKind::PremiumRing: return "プレミアムリング";
        case GameKind::MiniCharacters: return "キャラ群予告";
        case GameKind::PremiumLamp: return "プレミアムK";
    }
    return "";
}

std::string gamesText(double games) {
    const auto tenths = static_cast<std::int64_t>(std::llround(games * 10));
    std::string whole = std::to_string(tenths / 10);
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
