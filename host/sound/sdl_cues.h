#pragma once
// Sound cues on SDL2_mixer: one mixer channel per file, each file decoded once
// into memory: the five files of the machine when the device first opens, any
// other name on its first play. A file is looked up in the current folder
// first, then in the program's data folders.
//
// Every SDL call runs on one worker thread that takes the calls in order: the
// caller only queues them, so opening the device (SDL's own search for a
// sound server, 5-80 ms when there is none) and decoding the files never hold
// up the window. If the open fails, or the sound server goes away later,
// calls are silent and the open is retried once a second until it works, so
// sound (and what was cut short, through resume) returns with the server. A
// loss is heard from SDL's own thread at once; with a device open and no
// calls the worker sleeps.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/sound/system_cues.h"

struct Mix_Chunk;
union SDL_Event;

namespace kd {

class SdlCues final : public SystemCues {
public:
    // dataFolders: where files not in the current folder are looked for.
    explicit SdlCues(std::vector<std::string> dataFolders);
    ~SdlCues() override;
    SdlCues(const SdlCues&) = delete;
    SdlCues& operator=(const SdlCues&) = delete;

    void start(std::string_view file, std::int64_t at) override;
    void fade(std::string_view file, std::int64_t at) override;
    // Known once the file is decoded (when the device first opens; 0 for a
    // file that cannot sound); unknown before.
    std::int64_t lengthMs(std::string_view file) const override;
    void setMuted(bool muted) override;
    void setPaused(bool paused) override;
    void resume(std::string_view file, std::int64_t at, std::int64_t fromMs) override;
    Device device() const override { return device_.load(); }
    void watchDevice(std::function<void()> watcher) override;

private:
    enum class Verb { Open, Start, Fade, Mute, Pause, Resume, Check };
    struct Call {
        Verb verb;
        std::string file;
        bool on = false;
        std::int64_t fromMs = 0;  // Resume
    };
    struct Track {
        std::string file;
        Mix_Chunk* chunk = nullptr;
        bool broken = false;  // missing, not a sane regular file, or undecodable: stays silent
        Mix_Chunk* tail = nullptr;  // the end of chunk a resume plays (borrows chunk's samples)
    };

    void post(Call call);
    void run();
    void perform(const Call& call);

    // The rest belongs to the worker thread alone.
    bool ready();  // device open, after noticing a lost device and retrying
    bool readyNow();
    bool open();
    void shut();
    bool deviceLost();
    int channelOf(std::string_view file);  // the track's index is its channel
    Mix_Chunk* chunkOf(int channel);
    Mix_Chunk* load(const std::string& file) const;
    void applyVolume();
    void dropTail(Track& t);
    static int onEvent(void* self, SDL_Event* event);

    const std::vector<std::string> dataFolders_;
    std::vector<Track> tracks_;
    bool open_ = false;
    bool muted_ = false;
    bool paused_ = false;
    bool reopened_ = false;  // ready() found the device lost and opened one again
    std::chrono::steady_clock::time_point nextTry_{};

    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t, std::less<>> lengths_;  // ms, by file, once decoded
    // SDL told the event watch that the output device went away. The
    // watch runs before SDL queues the event, so the worker it wakes may
    // peek the queue too early to see it: this flag carries the news.
    std::atomic<bool> removed_{false};
    std::atomic<bool> silent_{false};  // the last open failed: every length is 0
    std::atomic<Device> device_{Device::Trying};
    std::function<void()> watcher_;  // under mutex_
    std::condition_variable wake_;
    std::deque<Call> calls_;
    bool quit_ = false;
    std::thread worker_;
};

}  // namespace kd
