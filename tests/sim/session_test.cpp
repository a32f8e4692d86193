// One session serves every face: its run is the seed's run, and its sound
// reaches a performer only as the voices decide it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "sim/session.h"

namespace kd {
namespace {

struct Recorder final : CuePerformer {
    std::vector<std::string> log;
    std::map<std::string, std::int64_t, std::less<>> lengths;
    void start(std::string_view f, std::int64_t at) override { log.push_back(std::to_string(at) + " start " + std::string(f)); }
    void fade(std::string_view f, std::int64_t at) override { log.push_back(std::to_string(at) + " fade " + std::string(f)); }
    void resume(std::string_view f, std::int64_t at, std::int64_t fromMs) override {
        log.push_back(std::to_string(at) + " resume " + std::string(f) + " from " + std::to_string(fromMs));
    }
    std::int64_t lengthMs(std::string_view f) const override {
        const auto it = lengths.find(f);
        return it == lengths.end() ? 0 : it->second;
    }
};

TEST(Session, APerformerHearsOnlyTheStartsAndFadesTheVoicesDecide) {
    Session session(101);
    Recorder rec;
    rec.lengths = {{"sto.mp3", 200}, {"ri.mp3", 800}, {"kal.mp3", 60'000}, {"kal2.mp3", 60'000}, {"sai.mp3", 2000}};
    session.setPerformer(&rec);
    struct Asked {
        bool play;
        std::string file;
        Millis at;
    };
    std::vector<Asked> asked;
    session.setCueTap([&](bool play, std::string_view f, Millis at) { asked.push_back({play, std::string(f), at}); });
    session.clickStart();
    session.runGames(40);

    // Walk the machine's requests with what the performer was told: a file
    // sounds from its start until its length has passed or a fade ends it.
    struct Sounding {
        Millis start = 0, end = -1;
        bool fading = false;
    };
    std::map<std::string, Sounding> now;
    std::size_t told = 0, fades = 0;
    for (const Asked& a : asked) {
        Sounding& s = now[a.file];
        const bool playing = a.at < s.end && !s.fading;
        std::string expect;
        if (a.play && !playing) {
            expect = std::to_string(a.at) + " start " + a.file;
            s = {a.at, a.at + rec.lengthMs(a.file), false};
        } else if (!a.play && playing) {
            expect = std::to_string(a.at) + " fade " + a.file;
            s.fading = true;
            s.end = std::min(s.end, a.at + kCloseFadeMs);
            ++fades;
        }
        if (expect.empty()) continue;
        ASSERT_LT(told, rec.log.size());
        EXPECT_EQ(rec.log[told++], expect);
    }
    EXPECT_EQ(told, rec.log.size()) << "nothing else reached the performer";
    EXPECT_LT(rec.log.size(), asked.size()) << "the reach music's once-a-second plays do not restart it";
    EXPECT_GT(fades, 0u) << "the reach music is closed with a fade";
}

// A performer whose device came back takes up what the voices still count
// as playing, from where it would be at the session's time: mid-jackpot
// that is the jackpot music alone, however long ago it started.
TEST(Session, SoundsCutShortResumeWhereTheyWouldBeNow) {
    Session session(356);
    Recorder rec;
    rec.lengths = {{"sto.mp3", 200}, {"ri.mp3", 800}, {"kal.mp3", 3240}, {"kal2.mp3", 6600}, {"sai.mp3", 2000}};
    session.setPerformer(&rec);
    Millis musicAt = -1;
    session.setCueTap([&](bool play, std::string_view f, Millis at) {
        if (play && f == kJackpotMusic && musicAt < 0) musicAt = at;
    });
    session.clickStart();
    while (musicAt < 0 && session.nextTickDue()) session.runUntil(*session.nextTickDue());
    ASSERT_GE(musicAt, 0) << "seed 356 has its jackpot in the first game";
    for (const Millis into : {Millis(1), Millis(2500), Millis(6599), Millis(6600)}) {
        session.runUntil(musicAt + into);
        rec.log.clear();
        session.resumeSounds();
        std::vector<std::string> expected;
        if (into < 6600)
            expected.push_back(std::to_string(musicAt + into) + " resume kal2.mp3 from " + std::to_string(into));
        EXPECT_EQ(rec.log, expected) << into << " ms into the music";
    }
    session.setPerformer(nullptr);
    session.resumeSounds();  // nothing to tell, and no crash
}

TEST(Session, WithoutAPerformerNothingIsDecided) {
    Session session(101);
    int asked = 0;
    session.setCueTap([&](bool, std::string_view, Millis) { ++asked; });
    session.clickStart();
    session.runGames(10);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(session.voices().state("sto.mp3", session.now(), 200), Voices::State::Idle);
}

// A real-time face's wake-up, as the session gives it: the clock's time when
// the next tick is not yet due, the tick's time when a wake-up comes more
// than the hold limit (250 ms of wall time) after it, and the wall time
// until the next tick.
TEST(Session, AWakeRunsToTheClocksTimeOrHoldsAtTheDueTickAndSaysWhenTheNextIsDue) {
    constexpr std::int64_t kMs = 1000000;  // ns
    struct Case {
        const char* name;
        std::int64_t wallMs;
        Millis to;
        bool tickDue;
    };
    for (const Case& c : {Case{"not yet due", 1000, 1000, false}, Case{"due, on time", 1600, 1600, true},
                          Case{"due, within the hold limit", 1750, 1750, true},
                          Case{"far behind: held at the due tick", 1751, 1500, true}}) {
        Session session(7);
        RealtimeClock clock;
        clock.anchor(0, 0);
        session.clickStart();  // Timer8 due at 1500
        EXPECT_EQ(session.nextTickDue(), Millis{1500}) << c.name;
        EXPECT_EQ(session.wallUntilNextTick(clock, 1000 * kMs), 500 * kMs) << c.name;
        const Wake w = session.wake(clock, c.wallMs * kMs);
        EXPECT_EQ(w.to, c.to) << c.name;
        EXPECT_EQ(w.tickDue, c.tickDue) << c.name;
        EXPECT_EQ(clock.holds(), c.to == 1500 && c.wallMs > 1750 ? 1u : 0u) << c.name;
    }
    Session idle(7);  // nothing enabled before Start
    RealtimeClock clock;
    EXPECT_FALSE(idle.nextTickDue().has_value());
    EXPECT_FALSE(idle.wallUntilNextTick(clock, 0).has_value());
    EXPECT_FALSE(idle.wake(clock, 5000 * kMs).tickDue);
}

}  // namespace
}  // namespace kd
