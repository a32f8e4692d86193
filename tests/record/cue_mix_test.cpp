// The clip's cue mixer performs the voices' decisions at normal speed,
// checked on exact sample frames with flat test sounds (every sample of a
// file the same value, so a sample tells which file sounds and with what
// gain). The rig decides each play and close with the machine's voices, as
// the session does, and hands the mixer only the starts and fades.
#include <gtest/gtest.h>

#include <vector>

#include "record/cue_mix.h"
#include "sim/session.h"

namespace kd::record {
namespace {

constexpr std::int64_t kMs = kSamplesPerMs;

Pcm flat(float level, std::int64_t ms) {
    Pcm p;
    p.samples.assign(std::size_t(ms * kMs * kAudioChannels), level);
    return p;
}

struct Rig {
    std::map<std::string, Pcm> sounds{{"a.mp3", flat(0.25f, 100)}, {"b.mp3", flat(0.5f, 40)}};
    Voices voices;
    struct Decided {
        CueMix mix;
        Voices& voices;
        void play(std::int64_t ms, std::string_view file) {
            if (voices.play(file, ms, mix.lengthMs(file)) == VoiceAction::Start) mix.start(file, ms);
        }
        void close(std::int64_t ms, std::string_view file) {
            if (voices.close(file, ms, mix.lengthMs(file)) == VoiceAction::Fade) mix.fade(file, ms);
        }
        void mixInto(std::int64_t from, std::int64_t count, float* out) { mix.mixInto(from, count, out); }
        const std::vector<CueMix::Play>& plays() const { return mix.plays(); }
    } mix{CueMix{sounds}, voices};
    // The left channel of sample frame `frame`, mixing just that one.
    float at(std::int64_t frame) {
        float out[kAudioChannels] = {};
        mix.mixInto(frame, 1, out);
        return out[0];
    }
};

TEST(CueMix, PlayStartsTheFileAtItsTickSample) {
    Rig r;
    r.mix.play(10, "a.mp3");
    EXPECT_EQ(r.at(10 * kMs - 1), 0.0f);
    EXPECT_EQ(r.at(10 * kMs), 0.25f);
    EXPECT_EQ(r.at(110 * kMs - 1), 0.25f) << "the whole file";
    EXPECT_EQ(r.at(110 * kMs), 0.0f) << "and no more";
}

TEST(CueMix, PlayOfAPlayingFileLetsItPlayOn) {
    Rig r;
    r.mix.play(0, "a.mp3");
    r.mix.play(50, "a.mp3");
    ASSERT_EQ(r.mix.plays().size(), 1u);
    EXPECT_EQ(r.mix.plays()[0].end, 100 * kMs) << "not restarted at 50 ms";
}

TEST(CueMix, PlayAfterTheFileEndedStartsItAgain) {
    Rig r;
    r.mix.play(0, "b.mp3");
    r.mix.play(40, "b.mp3");  // ended exactly now
    ASSERT_EQ(r.mix.plays().size(), 2u);
    EXPECT_EQ(r.mix.plays()[1].start, 40 * kMs);
}

TEST(CueMix, DifferentFilesSoundTogether) {
    Rig r;
    r.mix.play(0, "a.mp3");
    r.mix.play(20, "b.mp3");
    EXPECT_EQ(r.at(30 * kMs), 0.75f);
}

TEST(CueMix, CloseFadesLinearlyOverFifteenMillisecondsThenSilence) {
    Rig r;
    r.mix.play(0, "a.mp3");
    r.mix.close(40, "a.mp3");
    EXPECT_EQ(r.at(40 * kMs - 1), 0.25f) << "full level up to the close";
    EXPECT_FLOAT_EQ(r.at(40 * kMs), 0.25f);
    EXPECT_NEAR(r.at(40 * kMs + 15 * kMs / 2), 0.125f, 1e-6) << "half way down at 7.5 ms";
    EXPECT_EQ(r.at(55 * kMs), 0.0f) << "silent once the fade is over";
    EXPECT_EQ(r.at(90 * kMs), 0.0f);
}

TEST(CueMix, CloseNearTheEndKeepsTheFilesOwnEnd) {
    Rig r;
    r.mix.play(0, "b.mp3");
    r.mix.close(35, "b.mp3");
    EXPECT_EQ(r.mix.plays()[0].end, 40 * kMs);
}

TEST(CueMix, PlayDuringTheFadeRestartsFromTheBeginning) {
    Rig r;
    r.mix.play(0, "a.mp3");
    r.mix.close(40, "a.mp3");
    r.mix.play(45, "a.mp3");
    ASSERT_EQ(r.mix.plays().size(), 2u);
    EXPECT_EQ(r.mix.plays()[0].end, 45 * kMs) << "the fading play is cut";
    EXPECT_EQ(r.at(45 * kMs), 0.25f) << "the new one at full level";
    EXPECT_EQ(r.at(144 * kMs), 0.25f);
}

TEST(CueMix, CloseOfAFileNotPlayingDoesNothing) {
    Rig r;
    r.mix.close(0, "a.mp3");
    r.mix.play(0, "b.mp3");
    r.mix.close(60, "b.mp3");  // ended at 40
    r.mix.play(70, "a.mp3");
    EXPECT_EQ(r.at(100 * kMs), 0.25f);
    EXPECT_EQ(r.mix.plays().back().fadeFrom, std::numeric_limits<std::int64_t>::max());
}

TEST(CueMix, FileNotLoadedIsSilent) {
    Rig r;
    r.mix.play(0, "missing.mp3");
    r.mix.close(5, "missing.mp3");
    EXPECT_TRUE(r.mix.plays().empty());
    EXPECT_EQ(r.at(1), 0.0f);
}

TEST(CueMix, PlaysOverBeforeTheMixedSpanAreLetGoAndVoicesStillKnowTheirState) {
    Rig r;
    r.mix.play(0, "b.mp3");
    r.mix.play(10, "a.mp3");
    r.mix.mixInto(60 * kMs, 0, nullptr);
    EXPECT_EQ(r.mix.plays().size(), 1u) << "b ended at 40 ms";
    r.mix.play(70, "a.mp3");  // a still plays: left alone
    r.mix.play(70, "b.mp3");  // b is over: starts again
    ASSERT_EQ(r.mix.plays().size(), 2u);
    EXPECT_EQ(r.at(75 * kMs), 0.75f);
}

// The mixer against the voices on a seeded run's own cue schedule: at every
// millisecond each file sounds exactly while the session's voices say it
// plays (at full level) and is silent while they say it is idle.
TEST(CueMix, PerformsTheSessionsDecisionsOnASeededRun) {
    std::map<std::string, Pcm> sounds;
    const std::pair<const char*, std::int64_t> files[] = {
        {"sto.mp3", 120}, {"ri.mp3", 700}, {"kal.mp3", 2500}, {"kal2.mp3", 9000}, {"sai.mp3", 1800}};
    float level = 1.0f / 64;
    std::map<std::string, float> levels;
    for (const auto& [file, ms] : files) {
        sounds[file] = flat(level, ms);  // powers of two: every sum is exact
        levels[file] = level;
        level *= 2;
    }
    CueMix mix(sounds);
    Session session(7);
    session.setPerformer(&mix);
    session.clickStart();
    int compared = 0, faded = 0;
    for (Millis t = 0; t < 90'000; ++t) {
        session.runUntil(t);
        float expected = 0;
        bool fading = false;
        for (const auto& [file, ms] : files) {
            const auto state = session.voices().state(file, t, ms);
            if (state == Voices::State::Playing) expected += levels[file];
            fading |= state == Voices::State::Fading;
        }
        if (fading) {
            ++faded;
            continue;
        }
        float out[kAudioChannels] = {};
        mix.mixInto(t * kMs, 1, out);
        ASSERT_EQ(out[0], expected) << "at " << t << " ms";
        ++compared;
    }
    EXPECT_GT(faded, 0) << "the run closes a cue";
    EXPECT_GT(compared, 80'000);
}

}  // namespace
}  // namespace kd::record
