// Drives the real system cues through a list of steps given as arguments, so a
// script can record what reaches the sound server. Plays and closes are
// decided by the machine's voices on the wall clock, as the window's session
// decides them, and the system cues perform the decisions:
//   play=FILE  close=FILE  mute=0|1  sleep=MS  every=MS,FOR_MS,FILE (play FILE
//   every MS for FOR_MS)
// Whenever the cues' device comes back, what the voices still count as
// playing is resumed where it would be, as the window does.
// Prints nothing: the cues must stay quiet on stdout and stderr whatever happens.
#include <atomic>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/sound/system_cues.h"
#include "machine/voices.h"

namespace {

std::atomic<bool> deviceNews{false};

}  // namespace

int main(int argc, char** argv) {
    auto cues = kd::makeSystemCues();
    cues->watchDevice([] { deviceNews = true; });
    kd::Voices voices;
    const auto t0 = std::chrono::steady_clock::now();
    auto ms = [&] {
        return std::int64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
    };
    auto play = [&](const std::string& file) {
        const std::int64_t at = ms();
        if (voices.play(file, at, cues->lengthMs(file)) == kd::VoiceAction::Start) cues->start(file, at);
    };
    // Sleeps in short steps, taking up the news of the device on the way.
    auto sleepMs = [&](long span) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(span);
        while (std::chrono::steady_clock::now() < end) {
            if (deviceNews.exchange(false) && cues->device() == kd::SystemCues::Device::Open) {
                const std::int64_t at = ms();
                for (const auto& s : voices.sounding(at, [&](std::string_view f) { return cues->lengthMs(f); }))
                    cues->resume(s.file, at, s.intoMs);
            }
            std::this_thread::sleep_until(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
        }
    };
    auto close = [&](const std::string& file) {
        const std::int64_t at = ms();
        if (voices.close(file, at, cues->lengthMs(file)) == kd::VoiceAction::Fade) cues->fade(file, at);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const auto eq = step.find('=');
        if (eq == std::string::npos) return 2;
        const std::string verb = step.substr(0, eq);
        const std::string arg = step.substr(eq + 1);
        if (verb == "play") {
            play(arg);
        } else if (verb == "close") {
            close(arg);
        } else if (verb == "mute") {
            cues->setMuted(arg == "1");
        } else if (verb == "sleep") {
            sleepMs(std::atol(arg.c_str()));
        } else if (verb == "every") {
            const auto c1 = arg.find(',');
            const auto c2 = arg.find(',', c1 + 1);
            if (c1 == std::string::npos || c2 == std::string::npos) return 2;
            const long period = std::atol(arg.substr(0, c1).c_str());
            const long span = std::atol(arg.substr(c1 + 1, c2 - c1 - 1).c_str());
            const std::string file = arg.substr(c2 + 1);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(span);
            while (std::chrono::steady_clock::now() < end) {
                play(file);
                sleepMs(period);
            }
        } else {
            return 2;
        }
    }
    return 0;
}
