/*
 * Works out how often each kind of game turns up, finds a short day that shows one, replays it and
 * counts the kinds seen. perGame() weighs shares of the reach lottery by the hit and reach
 * chances, and chanceOf() blends the two modes with pcModeShare(). All of that stays in exact
 * fractions; only oneIn() rounds, for display. instanceOf() remembers its finds under a lock, and
 * GalleryShow plays such a find in its own session. KindTally stands apart: it passes events to a
 * GameLog and counts the records that come back.
 */
#include "sim/gallery.h"

#include <cmath>
#include <mutex>

#include "model/board.h"
#include "stats/game_log.h"

namespace kd {

using rules::Fraction;
using namespace rules;

namespace {

// Sums of products of the chances outgrow 64 bits before they are reduced:
// worked in 128.
__extension__ typedef __int128 Wide;

// Euclid's algorithm. Dropping the sign of `a` keeps the divisor positive for a positive `b`, so
// narrow() leaves the sign on the numerator.
Wide gcdWide(Wide a, Wide b) {
    if (a < 0) a = -a;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Zero comes out as 0/1, since the divisor is then `den` itself. `den` must not be zero, and the
// reduced parts must fit in 64 bits.
Fraction narrow(Wide num, Wide den) {
    const Wide g = gcdWide(num, den);
    return {static_cast<std::int64_t>(num / g), static_cast<std::int64_t>(den / g)};
}

// Cross-multiplies, then reduces: 1/6 + 1/4 is worked as 10/24 and returned as 5/12.
Fraction add(Fraction a, Fraction b) {
    return narrow(Wide(a.num) * b.den + Wide(b.num) * a.den, Wide(a.den) * b.den);
}
Fraction mul(Fraction a, Fraction b) { return narrow(Wide(a.num) * b.num, Wide(a.den) * b.den); }

constexpr Fraction kZero{0, 1};
constexpr Fraction kOne{1, 1};

// The reach lottery's draws of a reach, whatever the mode.
constexpr Fraction share(int values, int draw) { return {values, draw}; }
// The hits split the 20 values into normal (0), revival (1), super (2..5), super revival (6..7),
// group (8..15) and group revival (16..19). The ring and the spear overlap these: r 2 is also a
// super, and r 3..7 runs across super and super revival. Their shares must not be added to the
// others.
constexpr Fraction kHitNormalHit = share(1, kHitPerformanceDraw);           // r 0
constexpr Fraction kHitRevival = share(1, kHitPerformanceDraw);             // r 1
constexpr Fraction kHitRing = share(1, kHitPerformanceDraw);                // r 2
constexpr Fraction kHitSuper = share(kLastSpearHit - kPremiumRingValue + 1, kHitPerformanceDraw);  // r 2..5
constexpr Fraction kHitSpear = share(kLastSpearRevival - kPremiumRingValue, kHitPerformanceDraw);  // r 3..7
constexpr Fraction kHitSuperRevival = share(kLastSpearRevival - kLastSpearHit, kHitPerformanceDraw);
constexpr Fraction kHitGroup = share(kLastGroupHit - kLastSpearRevival, kHitPerformanceDraw);
constexpr Fraction kHitGroupRevival = share(kHitPerformanceDraw - 1 - kLastGroupHit, kHitPerformanceDraw);
// The misses split their 20 values without overlap: 0..11 normal, 12..17 super, 18..19 group.
constexpr Fraction kMissNormal = share(kLastNormalMiss + 1, kMissDraw);
constexpr Fraction kMissSuper = share(kLastSpearMiss - kLastNormalMiss, kMissDraw);
constexpr Fraction kMissGroup = share(kMissDraw - 1 - kLastSpearMiss, kMissDraw);
constexpr Fraction kMissSpearOnNormal = share(1, kMissNoticeDraw);
constexpr Fraction kLamp = share(static_cast<int>(std::size(kPremiumLampDelays)), kPremiumLampDraw);
// An ordinary symbol, then the re-lottery's promotion.
constexpr Fraction kRelottery = kPcSymbolChance.complement() * Fraction{1, kRelotteryDraw};

// Stops the build if a changed lottery bound shifts these shares, so the bounds and the table in
// perGame() are looked at together.
static_assert(kHitSuper == Fraction{4, 20} && kHitSpear == Fraction{5, 20} && kHitGroup == Fraction{8, 20});
static_assert(kHitSuperRevival == Fraction{2, 20} && kHitGroupRevival == Fraction{4, 20});
static_assert(kMissNormal == Fraction{12, 20} && kMissSuper == Fraction{6, 20} && kMissGroup == Fraction{2, 20});

// A kind's chance given a reach: `onHit` of the hits, `onMiss` of the misses.
Fraction givenReach(Fraction hit, Fraction onHit, Fraction onMiss) {
    // With a hit chance of 1/10, 4/20 of the hits and 6/20 of the misses give 1/50 + 27/100 =
    // 29/100.
    return add(mul(hit, onHit), mul(hit.complement(), onMiss));
}

// The chance of kind k in one game of a mode (reach and hit chances).
Fraction perGame(GameKind k, Fraction reachChance, Fraction hit, bool pc) {
    // Every kind but PcMode and Reach goes through here, so a zero in either place means that the
    // kind cannot come with a hit, or with a miss.
    auto reachOf = [&](Fraction onHit, Fraction onMiss) { return mul(reachChance, givenReach(hit, onHit, onMiss)); };
    switch (k) {
        case GameKind::Jackpot: return reachOf(kOne, kZero);
        case GameKind::PcJackpot: return reachOf(kJackpotToPc, kZero);
        case GameKind::OrdinaryJackpot: return reachOf(kJackpotToPc.complement(), kZero);
        case GameKind::Relottery: return reachOf(kRelottery, kZero);
        case GameKind::PcMode: return pc ? kOne : kZero;
        case GameKind::Reach: return reachChance;
        // Counts only reaches that miss; a game without a reach is not in this figure.
        case GameKind::Miss: return reachOf(kZero, kOne);
        case GameKind::NormalReach: return reachOf(kHitNormalHit, kMissNormal);
        case GameKind::Revival: return reachOf(kHitRevival, kZero);
        case GameKind::Super: return reachOf(kHitSuper, kMissSuper);
        case GameKind::SuperRevival: return reachOf(kHitSuperRevival, kZero);
        case GameKind::Group: return reachOf(kHitGroup, kMissGroup);
        case GameKind::GroupRevival: return reachOf(kHitGroupRevival, kZero);
        // A missed reach shows the spear in two separate ways: a normal miss that also draws the
        // notice, or any super miss. They cannot happen together, so their chances add.
        case GameKind::Spear: return reachOf(kHitSpear, add(mul(kMissNormal, kMissSpearOnNormal), kMissSuper));
        case GameKind::PremiumRing: return reachOf(kHitRing, kZero);
        case GameKind::MiniCharacters: return reachOf(add(kHitGroup, kHitGroupRevival), kMissGroup);
        case GameKind::PremiumLamp: return reachOf(kLamp, kZero);
    }
    return kZero;
}

}  // namespace

Fraction pcModeShare() {
    // In and out of the mode per game; in balance, the shares are as the
    // chances of leaving the other way round.
    const Fraction in = mul(kHitNormal, kJackpotToPc);
    // In balance, share * out = (1 - share) * in, which gives share = in / (in + out). With in =
    // 1/100 and out = 1/50, the total is 3/100 and the share 1/3.
    const Fraction out = mul(kHitPc, kJackpotToPc.complement());
    const Fraction total = add(in, out);
    return narrow(Wide(in.num) * total.den, Wide(in.den) * total.num);
}

KindChance chanceOf(GameKind k) {
    KindChance c{k, perGame(k, kReachNormal, Fraction{1, kHitDrawNormal}, false),
                 perGame(k, kReachPc, Fraction{1, kHitDrawPc}, true), std::nullopt, kZero};
    // Divides by the reach chance by multiplying with its inverse; Reach itself thus gets 1.
    // PcMode is left empty because it is a state of the game and does not depend on a reach.
    if (k != GameKind::PcMode) c.perReach = narrow(Wide(c.perNormalGame.num) * kReachNormal.den,
                                                   Wide(c.perNormalGame.den) * kReachNormal.num);
    const Fraction pc = pcModeShare();
    // Weighs each mode's chance by the share of games played in it. For PcMode the two chances are
    // 0 and 1, so the result is pcModeShare() itself.
    c.longRun = add(mul(pc.complement(), c.perNormalGame), mul(pc, c.perPcGame));
    return c;
}

std::string oneIn(const Fraction& f) {
    // Has to come before inverse(), which has no finite value for a zero chance.
    if (f.num == 0) return "never";
    // Rounding to tenths before the split lets a carry reach the whole part: 9.96 becomes 10 and
    // prints as "1 in 10", with no ".0".
    const double x = std::round(f.inverse() * 10) / 10;
    const auto whole = static_cast<std::int64_t>(x);
    const int tenth = static_cast<int>(std::lround((x - double(whole)) * 10));
    std::string digits = std::to_string(whole), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1209 that is before
        // the 2, giving 1,209.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return "1 in " + grouped + (tenth ? "." + std::to_string(tenth) : std::string());
}

Instance instanceOf(GameKind k) {
    static std::mutex lock;
    static std::array<std::optional<Instance>, kGameKinds.size()> found;
    // Held through the whole search, so two threads never search for the same kind twice; a caller
    // asking for another kind waits too.
    const std::lock_guard<std::mutex> hold(lock);
    std::optional<Instance>& f = found[static_cast<std::size_t>(k)];
    // Skipped when the kind was found before. Seeds are tried in rising order from 1, which makes
    // the answer the same in every run.
    for (std::uint64_t seed = 1; !f; ++seed) {
        KindIndex index(seed);
        if (const auto g = index.next(k, 0, 1, kInstanceGames)) f = Instance{seed, *g};
    }
    return *f;
}

std::string toString(const Instance& i) {
    return "seed " + std::to_string(i.seed) + ", game " + std::to_string(i.game);
}

GalleryShow::GalleryShow(const Instance& i) : instance_(i), session_(std::make_unique<Session>(i.seed)) {
    Jumper(*session_).toGame(i.game);
}

bool GalleryShow::over() const {
    // Both tests are needed: Timer8 shows that a next game is armed, and the spin count that it
    // comes after this instance's game and not before it.
    return count(session_->window(), row::TotalSpins) >= instance_.game &&
           session_->timers().enabled(Stage::Timer8);
}

KindTally::KindTally() {
    // The callback keeps `this`, so a tally must stay where it was built; its unique_ptr and
    // declared destructor rule out copies and moves. One game can raise several counts, such as
    // Jackpot and Super.
    log_ = std::make_unique<GameLog>([this](const GameRecord& g) {
        for (const GameKindRow& r : kGameKinds)
            if (matches(g, r.kind)) ++counts_[static_cast<std::size_t>(r.kind)];
    });
}
KindTally::~KindTally() = default;

void KindTally::gameStarted(std::int64_t n, bool pc) { log_->gameStarted(n, pc); }
void KindTally::reachFormed() { log_->reachFormed(); }
void KindTally::lotteryDrawn(bool hit, Performance p) { log_->lotteryDrawn(hit, p); }
void KindTally::noticesArmed(Notice n, bool lamp) { log_->noticesArmed(n, lamp); }
void KindTally::jackpotWon(Jackpot j, bool r, std::int64_t s) { log_->jackpotWon(j, r, s); }
void KindTally::gameEnded(std::int64_t points) { log_->gameEnded(points); }

}  // namespace kd
