// The sound rules, once: one voice per file, decided at the sound's time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "machine/voices.h"

namespace kd {
namespace {

// Checks how Voices decides, from a file's earlier cues, whether a play or a close starts it,
// fades it or is ignored. Each call passes the file, the time and the length as known at that
// moment, and state() and sounding() tell what the file is doing at a given time. No timer runs:
// ends and fades follow from comparing times, so the cues for a file are given in time order.
struct Cue {
    bool play;
    std::int64_t at;
};

TEST(Voices, EachPlayAndCloseIsDecidedByTheFilesState) {
    constexpr std::int64_t kLength = 100;  // ms the file plays
    struct Case {
        const char* name;
        std::vector<Cue> before;  // cues given first
        Cue cue;                  // the one decided
        VoiceAction expected;
        Voices::State after;
    };
    // A file sounds from its start up to, but not including, start plus length: played at 0 it
    // still plays at 50 and is over at 100. A fade runs the same way, from the close at 40 up to
    // 55, so the plays at 54 and 55 fall on either side of its end.
    const Case cases[] = {
        {"play idle: starts", {}, {true, 0}, VoiceAction::Start, Voices::State::Playing},
        {"play playing: plays on", {{true, 0}}, {true, 50}, VoiceAction::Ignore, Voices::State::Playing},
        {"play at its very end: starts again", {{true, 0}}, {true, 100}, VoiceAction::Start, Voices::State::Playing},
        {"close playing: fades", {{true, 0}}, {false, 40}, VoiceAction::Fade, Voices::State::Fading},
        {"play during the fade: starts again", {{true, 0}, {false, 40}}, {true, 54}, VoiceAction::Start,
         Voices::State::Playing},
        {"play after the fade: starts", {{true, 0}, {false, 40}}, {true, 55}, VoiceAction::Start,
         Voices::State::Playing},
        {"close during the fade: nothing", {{true, 0}, {false, 40}}, {false, 45}, VoiceAction::Ignore,
         Voices::State::Fading},
        {"close idle: nothing", {}, {false, 0}, VoiceAction::Ignore, Voices::State::Idle},
        {"close after the end: nothing", {{true, 0}}, {false, 120}, VoiceAction::Ignore, Voices::State::Idle},
    };
    for (const Case& c : cases) {
        Voices v;
        // The answers to these earlier cues are dropped; they only bring the file into the state
        // the row's name describes.
        for (const Cue& k : c.before) k.play ? v.play("a.mp3", k.at, kLength) : v.close("a.mp3", k.at, kLength);
        const VoiceAction got =
            c.cue.play ? v.play("a.mp3", c.cue.at, kLength) : v.close("a.mp3", c.cue.at, kLength);
        EXPECT_EQ(got, c.expected) << c.name;
        // The state is asked after the decision and at the same time, so a file restarted at 100
        // already counts as playing again.
        EXPECT_EQ(v.state("a.mp3", c.cue.at, kLength), c.after) << c.name;
        EXPECT_EQ(v.state("b.mp3", c.cue.at, kLength), Voices::State::Idle) << c.name << ": other files untouched";
    }
}

TEST(Voices, AFadeEndsAfterFifteenMillisecondsOrAtTheFilesOwnEnd) {
    Voices v;
    v.play("a.mp3", 0, 100);
    v.close("a.mp3", 40, 100);
    EXPECT_EQ(v.state("a.mp3", 40 + kCloseFadeMs - 1, 100), Voices::State::Fading);
    EXPECT_EQ(v.state("a.mp3", 40 + kCloseFadeMs, 100), Voices::State::Idle);
    v.play("b.mp3", 0, 100);
    // The fade alone would last until 110, but the file is over at 100, and the earlier end wins.
    v.close("b.mp3", 95, 100);
    EXPECT_EQ(v.state("b.mp3", 100, 100), Voices::State::Idle) << "a file ends where it ends";
}

TEST(Voices, TheLengthCountsAsItIsKnownWhenTheNextCueIsDecided) {
    Voices v;
    EXPECT_EQ(v.play("a.mp3", 0, kUnknownLength), VoiceAction::Start) << "not decoded yet";
    EXPECT_EQ(v.play("a.mp3", 300, kUnknownLength), VoiceAction::Ignore) << "still unknown: it plays on";
    // The length given with this call counts, not the unknown one given at the play.
    EXPECT_EQ(v.close("a.mp3", 500, 1000), VoiceAction::Fade) << "decoded since: it still plays at 500 ms";
    EXPECT_EQ(v.play("b.mp3", 0, kUnknownLength), VoiceAction::Start);
    // With a length of 200 the first play ended at 200, so at 900 the file is free to start again.
    EXPECT_EQ(v.play("b.mp3", 900, 200), VoiceAction::Start) << "known since, and over";
    EXPECT_EQ(v.play("c.mp3", 0, 0), VoiceAction::Start);
    EXPECT_EQ(v.play("c.mp3", 10, 0), VoiceAction::Start) << "a file that cannot sound never blocks a play";
}

// What a performer that lost its sound takes up again: each file still
// playing, from as far into it as the sound's time has gone; nothing fading,
// over, or never known to sound.
TEST(Voices, WhatStillSoundsIsEachPlayingFileWithHowFarIntoItTheSoundIs) {
    // std::less<> lets find() below take a string_view without building a string.
    const std::map<std::string, std::int64_t, std::less<>> lengths = {
        {"music.mp3", 6000}, {"clack.mp3", 100}, {"faded.mp3", 3000}, {"broken.mp3", 0}, {"reading.mp3", kUnknownLength}};
    // find() is not checked against end(), so a file played in this test must have a row in
    // lengths.
    const auto lengthOf = [&](std::string_view f) { return lengths.find(f)->second; };
    Voices v;
    for (const auto& [file, length] : lengths) v.play(file, 1000, length);
    // The fade is over by 1515, so this file is missing from every row below, the first of which
    // asks at 2000.
    v.close("faded.mp3", 1500, 3000);
    v.play("clack.mp3", 2000, 100);  // over by 1100, played again: counts from 2000
    struct Case {
        std::int64_t at;
        std::map<std::string, std::int64_t> expected;
    };
    // Music played at 1000 for 6000 ms is 5999 in at 6999 and gone at 7000. The file of unknown
    // length has no end and stays in each row, while the one of length 0 is over as it starts and
    // appears in none.
    const Case cases[] = {
        {2000, {{"music.mp3", 1000}, {"clack.mp3", 0}, {"reading.mp3", 1000}}},
        {2050, {{"music.mp3", 1050}, {"clack.mp3", 50}, {"reading.mp3", 1050}}},
        {2100, {{"music.mp3", 1100}, {"reading.mp3", 1100}}},
        {6999, {{"music.mp3", 5999}, {"reading.mp3", 5999}}},
        {7000, {{"reading.mp3", 6000}}},
    };
    for (const Case& c : cases) {
        // Gathering into a map makes the comparison independent of the order in which sounding()
        // lists the files.
        std::map<std::string, std::int64_t> got;
        for (const Voices::Sounding& s : v.sounding(c.at, lengthOf)) got[s.file] = s.intoMs;
        EXPECT_EQ(got, c.expected) << "at " << c.at;
    }
}

}  // namespace
}  // namespace kd
