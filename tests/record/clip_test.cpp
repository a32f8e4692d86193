// A clip made by the real program (kd --record), decoded back with FFmpeg:
// its frames are the window's own offscreen grabs at the same virtual times,
// and its cues start at their ticks and stop after a close. Seed 101's first
// game has a reach with the spear notice and the reach music: one render is
// shared by every check here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/machine.h"
#include "machine/random.h"
#include "record/cue_mix.h"
#include "record/span.h"
#include "tests/record/support.h"
#include "tests/view/support.h"
#include "view/geometry.h"
#include "view/main_window.h"

namespace kd::record {
namespace {

constexpr std::uint64_t kSeed = 101;
constexpr int kFps = 30;
constexpr Millis kFrameMs = 1000 / kFps;

struct Cue {
    Millis at;
    bool play;
    std::string file;
};

// The seeded session in the window, as the player sees it: Start clicked at
// virtual 0 (which disables the button), the clock moved by hand. `cues`
// holds every cue the machine gives, with its virtual time.
struct SeededWindow {
    Session session{kSeed};
    Window& model = session.window();
    Machine& machine = session.machine();
    std::vector<Cue> cues;
    view::RecordingDesktop desktop;
    Shell shell{desktop};
    view::MainWindow window{session, shell};
    SeededWindow() {
        session.setCueTap([this](bool play, std::string_view f, Millis at) { cues.push_back({at, play, std::string(f)}); });
        window.driver().setPaused(true);
        machine.clickStart();
        window.startButton().setEnabled(model.Start.enabled);
    }
};

struct Clip {
    std::string dir;
    std::string file;
    Span span;
    int status = -1;
    std::string stderrText;
};

const Clip& clip() {
    static const Clip made = [] {
        Clip c;
        c.dir = (std::filesystem::temp_directory_path() / ("kd-clip-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(c.dir);
        c.file = c.dir + "/game.mp4";
        ClipSettings r;
        r.seed = kSeed;
        r.games = {{1, 1}};
        c.span = *findSpan(r).span;
        // Run where the window would run: beside its sound files.
        const test::Ran ran = test::run("cd " + test::quoted(KD_PROGRAM_DIR) + " && ./kd --record " +
                                        test::quoted(c.file) + " --seed 101 --games 1-1 --fps 30 2>" +
                                        test::quoted(c.dir + "/err"));
        c.status = ran.status;
        c.stderrText = test::run("cat " + test::quoted(c.dir + "/err")).out;
        return c;
    }();
    return made;
}

class ClipTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { std::filesystem::remove_all(clip().dir); }
    void SetUp() override {
        ASSERT_EQ(clip().status, 0) << clip().stderrText;
        // Not a terminal: no bar, only the line that says what was made.
        ASSERT_TRUE(clip().stderrText.rfind("kd: wrote " + clip().file + ": seed 101, game 1, 0:10.5, ", 0) == 0 &&
                    std::count(clip().stderrText.begin(), clip().stderrText.end(), '\n') == 1)
            << clip().stderrText;
    }
};

// Frames at the first spin, reels spinning, the left reel stopped, the reach
// with the spear notice and the reach music, and late in the game.
TEST_F(ClipTest, DecodedFramesMatchTheWindowsGrabAtTheSameVirtualTime) {
    const std::vector<int> numbers{0, 30, 60, 80, 150, 280};
    const std::vector<QImage> frames =
        test::decodeFrames(clip().file, numbers, view::kClientWidthPx + 1, view::kClientHeightPx);
    ASSERT_EQ(frames.size(), numbers.size());
    SeededWindow w;
    const QRect client(0, 0, view::kClientWidthPx, view::kClientHeightPx);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const Millis t = clip().span.from + numbers[i] * 1000 / kFps;
        SCOPED_TRACE("frame " + std::to_string(numbers[i]) + " at " + std::to_string(t) + " ms");
        w.machine.runUntil(t);
        const QImage grab = w.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(grab.size(), client.size());
        EXPECT_GE(test::psnr(frames[i], grab, client), 35.0);
        for (const PictureBox& reel : w.model.Waku) {
            if (!reel.visible) continue;
            EXPECT_GE(test::psnr(frames[i], grab, view::pixelRect(reel.r).intersected(client)), 35.0)
                << reel.name;
        }
        // The column H.264 needs beyond the window repeats its last one.
        EXPECT_GE(test::psnr(frames[i].copy(view::kClientWidthPx, 0, 1, client.height()),
                             frames[i].copy(view::kClientWidthPx - 1, 0, 1, client.height()), QRect(0, 0, 1, client.height())),
                  30.0);
    }
}

// The file's first 50 ms, mono.
std::vector<float> opening(const std::vector<float>& pcm, std::size_t from = 0, std::size_t ms = 50) {
    const std::size_t n = ms * kSamplesPerMs;
    std::vector<float> out(n, 0.0f);
    for (std::size_t i = 0; i < n && from + i < pcm.size(); ++i) out[i] = pcm[from + i];
    return out;
}

std::vector<Cue> cuesOfTheSpan() {
    SeededWindow w;
    w.machine.runUntil(clip().span.to - 1);
    std::vector<Cue> in;
    for (const Cue& c : w.cues)
        if (c.at >= clip().span.from) in.push_back(c);
    return in;
}

TEST_F(ClipTest, EachCueStartsWithinOneFrameOfItsTick) {
    const std::vector<float> track = test::decodeMono(clip().file);
    ASSERT_NEAR(double(track.size()) / kSampleRate, double(clip().span.to - clip().span.from) / 1000, 1.0 / kFps);
    const std::vector<Cue> cues = cuesOfTheSpan();
    std::map<std::string, std::vector<float>> files;
    std::map<std::string, Millis> sounding;  // file -> when its sound ends (by its length)
    int starts = 0;
    for (const Cue& c : cues) {
        if (!c.play) {
            sounding[c.file] = std::min(sounding[c.file], c.at);
            continue;
        }
        if (!files.count(c.file)) files[c.file] = test::decodeMono(std::string(KD_PROGRAM_DIR) + "/" + c.file);
        const std::vector<float>& pcm = files[c.file];
        ASSERT_FALSE(pcm.empty()) << c.file;
        if (c.at < sounding[c.file]) continue;  // playing: it plays on, no new start
        sounding[c.file] = c.at + Millis(pcm.size() / kSamplesPerMs);
        ++starts;
        SCOPED_TRACE(c.file + " at " + std::to_string(c.at) + " ms");
        const std::vector<float> ref = opening(pcm);
        const std::int64_t expected = (c.at - clip().span.from) * kSamplesPerMs;
        std::int64_t best = 0;
        double bestCorr = -1;
        for (std::int64_t lag = -100 * kSamplesPerMs; lag <= 100 * kSamplesPerMs; lag += 8) {
            const double r = test::correlation(track, expected + lag, ref);
            if (r > bestCorr) bestCorr = r, best = lag;
        }
        EXPECT_GT(bestCorr, 0.6);
        EXPECT_LE(std::abs(best), kFrameMs * kSamplesPerMs) << "onset off by " << best / kSamplesPerMs << " ms";
    }
    EXPECT_GE(starts, 4) << "reel stops, the reach cue and the reach music";
}

// The window's mixer plays a mono file at unity on both channels: the clip's
// first cue, while it sounds alone, peaks where its file does.
TEST_F(ClipTest, TheFirstCuePeaksAtItsFilesPeak) {
    // Each channel as it stands (a downmix would add the two).
    std::vector<float> left, right;
    for (const char* ch : {"FL", "FR"}) {
        const test::Ran r = test::run("ffmpeg -nostdin -v error -i " + test::quoted(clip().file) +
                                      " -map 0:a -af pan=mono\\|c0=" + ch + " -ar 48000 -f f32le -");
        std::vector<float>& v = ch[1] == 'L' ? left : right;
        v.resize(r.out.size() / sizeof(float));
        std::memcpy(v.data(), r.out.data(), v.size() * sizeof(float));
    }
    const std::vector<Cue> cues = cuesOfTheSpan();
    std::size_t first = 0;
    while (first < cues.size() && !cues[first].play) ++first;
    ASSERT_LT(first, cues.size()) << "no cue in the span";
    const Cue& c = cues[first];
    const std::vector<float> pcm = test::decodeMono(std::string(KD_PROGRAM_DIR) + "/" + c.file);
    // Alone until the next cue, or its own end.
    Millis alone = Millis(pcm.size() / kSamplesPerMs);
    for (std::size_t i = first + 1; i < cues.size(); ++i)
        if (cues[i].at > c.at) {
            alone = std::min(alone, cues[i].at - c.at);
            break;
        }
    ASSERT_GE(alone, 50) << c.file << " at " << c.at << " ms sounds alone too briefly to measure";
    auto peak = [](const std::vector<float>& v, std::size_t from, std::size_t n) {
        float m = 0;
        for (std::size_t i = from; i < from + n && i < v.size(); ++i) m = std::max(m, std::abs(v[i]));
        return m;
    };
    const std::size_t n = std::size_t(alone) * kSamplesPerMs;
    const float source = peak(pcm, 0, n);
    ASSERT_GT(source, 0.0f);
    for (const std::vector<float>* channel : {&left, &right}) {
        const float heard = peak(*channel, std::size_t(c.at - clip().span.from) * kSamplesPerMs, n);
        EXPECT_NEAR(20 * std::log10(heard / source), 0.0, 0.5)
            << c.file << " at " << c.at << " ms, " << (channel == &left ? "left" : "right") << ": clip peak " << heard
            << ", file peak " << source;
    }
}

TEST_F(ClipTest, AClosedCueIsSilentAfterItsFade) {
    const std::vector<float> track = test::decodeMono(clip().file);
    const std::vector<Cue> cues = cuesOfTheSpan();
    std::map<std::string, std::vector<float>> files;
    std::map<std::string, Millis> startedAt, endsAt;  // the sounding play of each file
    int closes = 0;
    for (const Cue& c : cues) {
        if (!files.count(c.file)) files[c.file] = test::decodeMono(std::string(KD_PROGRAM_DIR) + "/" + c.file);
        const std::vector<float>& pcm = files[c.file];
        const bool sounding = endsAt.count(c.file) && c.at < endsAt[c.file];
        if (c.play) {
            if (sounding) continue;
            startedAt[c.file] = c.at;
            endsAt[c.file] = c.at + Millis(pcm.size() / kSamplesPerMs);
            continue;
        }
        if (!sounding) continue;
        endsAt[c.file] = c.at;
        const std::size_t into = std::size_t(c.at - startedAt[c.file]) * kSamplesPerMs;
        if (into < 150 * kSamplesPerMs || into + 200 * kSamplesPerMs > pcm.size()) continue;
        ++closes;
        SCOPED_TRACE(c.file + " closed at " + std::to_string(c.at) + " ms");
        const std::int64_t at = (c.at - clip().span.from) * kSamplesPerMs;
        const std::int64_t before = 150 * kSamplesPerMs, after = (kCloseFadeMs + 5) * kSamplesPerMs;
        EXPECT_GT(test::correlation(track, at - before, opening(pcm, into - std::size_t(before), 150)), 0.6)
            << "heard before the close";
        EXPECT_LT(std::abs(test::correlation(track, at + after, opening(pcm, into + std::size_t(after), 150))), 0.2)
            << "not after the fade";
    }
    EXPECT_GE(closes, 1) << "the reach music is closed when the middle reel stops";
}

}  // namespace
}  // namespace kd::record

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
