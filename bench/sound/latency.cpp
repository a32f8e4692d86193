// Latency from a play() call to the cue's first sound on the monitor of the
// default PulseAudio sink: plays "sto.mp3" (from the current directory) N
// times, 300 ms apart, while a parec child records the monitor, and prints the
// median and worst of the N delays.
//
// The time of a loud sample is the time its block was read, less the samples
// that follow it in the block, so the figure includes the recorder's own
// delivery delay (its fragments are 5 ms).
//
//   bench_sound_latency [N]   (run by bench/sound/run.sh, which starts a server)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/sound/system_cues.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr double kThreshold = 0.01;  // -40 dBFS: the clack starts far above it

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::atomic<std::int64_t> lastLoudNs{0};   // time of the latest loud sample
std::atomic<std::int64_t> armedAtNs{0};    // set before a play; 0 = not measuring
std::atomic<std::int64_t> firstLoudNs{0};  // first loud sample after arming
std::atomic<bool> recording{false};

void readMonitor(int fd) {
    std::int16_t buf[2048];
    std::size_t carry = 0;  // a read may end half-way through a sample
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buf);
    for (;;) {
        const ssize_t got = ::read(fd, bytes + carry, sizeof buf - carry);
        if (got <= 0) return;
        const std::int64_t readNs = nowNs();
        recording = true;
        const std::size_t total = carry + static_cast<std::size_t>(got);
        const std::size_t samples = total / 2;
        for (std::size_t i = 0; i < samples; ++i) {
            if (std::abs(buf[i] / 32768.0) <= kThreshold) continue;
            const auto after = static_cast<std::int64_t>(samples - 1 - i);
            const std::int64_t at = readNs - after * 1'000'000'000LL / kRate;
            lastLoudNs = at;
            const std::int64_t armed = armedAtNs.load();
            std::int64_t none = 0;
            if (armed != 0 && at >= armed) firstLoudNs.compare_exchange_strong(none, at);
        }
        carry = total % 2;
        if (carry) bytes[0] = bytes[total - 1];
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    int fds[2];
    if (pipe(fds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* args[] = {"parec", "-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--rate=44100",
                          "--channels=1", "--latency-msec=5", nullptr};
    pid_t parec = 0;
    if (posix_spawnp(&parec, "parec", &actions, nullptr, const_cast<char* const*>(args), environ) != 0) {
        std::fprintf(stderr, "cannot start parec\n");
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::thread reader(readMonitor, fds[0]);
    for (int i = 0; i < 200 && !recording; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!recording) {
        std::fprintf(stderr, "no audio from the monitor\n");
        return 1;
    }

    auto cues = kd::makeSystemCues();
    // Warm-up: the first play decodes the file.
    for (int i = 0; i < 3; ++i) {
        cues->start(kd::kStopCue, 0);  // idle: the voices would start it
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    std::vector<double> ms;
    int missed = 0;
    for (int i = 0; i < runs; ++i) {
        // Start from silence: the last clack has ended.
        while (nowNs() - lastLoudNs.load() < 100'000'000LL) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        firstLoudNs = 0;
        const std::int64_t t0 = nowNs();
        armedAtNs = t0;
        cues->start(kd::kStopCue, 0);  // idle: the voices would start it
        const std::int64_t deadline = t0 + 1'000'000'000LL;
        while (firstLoudNs.load() == 0 && nowNs() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        armedAtNs = 0;
        const std::int64_t t1 = firstLoudNs.load();
        if (t1 == 0) {
            ++missed;
        } else {
            ms.push_back(static_cast<double>(t1 - t0) / 1e6);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }

    cues.reset();
    kill(parec, SIGINT);
    waitpid(parec, nullptr, 0);
    reader.join();
    close(fds[0]);
    if (ms.empty()) {
        std::printf("no cue was heard in %d plays\n", runs);
    } else {
        std::sort(ms.begin(), ms.end());
        const double median = ms.size() % 2 ? ms[ms.size() / 2]
                                            : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
        std::printf("play() to sound on the monitor, %zu cues (sto.mp3, 1024-frame buffer):\n", ms.size());
        std::printf("  median %.1f ms, best %.1f ms, p90 %.1f ms, worst %.1f ms", median, ms.front(),
                    ms[static_cast<std::size_t>(0.9 * static_cast<double>(ms.size() - 1))], ms.back());
        if (missed) std::printf(", %d not heard within 1 s", missed);
        std::printf("\n");
    }
    return ms.empty() ? 1 : 0;
}
