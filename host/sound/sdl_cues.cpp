#include "host/sound/sdl_cues.h"

#include "host/sound/cue_files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace kd {
namespace {

constexpr int kRate = 44100;
constexpr int kOutChannels = 2;
// 512 frames starts cues ~15 ms sooner but drops out while the GUI is busy.
constexpr int kFrames = 1024;
constexpr auto kRetryEvery = std::chrono::seconds(1);

// SDL falls back to ALSA when there is no sound server, and ALSA reports the
// missing device on stderr. Silence is the defined behaviour then.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void quietLog(void*, int, SDL_LogPriority, const char*) {}

void configureSdlOnce() {
    static const bool done = [] {
        snd_lib_error_set_handler(quietAlsa);
        SDL_LogSetOutputFunction(quietLog, nullptr);
        // The window owns SIGINT/SIGTERM; SDL would turn them into SDL_QUIT events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "kd");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "cues");
        Mix_Init(MIX_INIT_MP3);
        return true;
    }();
    (void)done;
}

}  // namespace
}  // namespace kd

// The MP3 decoder (libmpg123, which SDL_mixer links) reports every damaged
// frame of a file on stderr unless its handle is made quiet, and SDL_mixer
// never asks for that: a bit-flipped file printed 20 kB. Its handles are made
// here on their way through, quiet like ALSA and SDL above. (The program's
// definition comes first for the libraries it loads.)
extern "C" __attribute__((visibility("default"))) void* mpg123_new(const char* decoder, int* error) {
    using New = void* (*)(const char*, int*);
    using Param = int (*)(void*, int, long, double);
    static const auto real = reinterpret_cast<New>(dlsym(RTLD_NEXT, "mpg123_new"));
    static const auto param = reinterpret_cast<Param>(dlsym(RTLD_NEXT, "mpg123_param"));
    constexpr int kAddFlags = 2;    // MPG123_ADD_FLAGS
    constexpr long kQuiet = 0x20;  // MPG123_QUIET
    if (!real) {
        if (error) *error = -1;  // MPG123_ERR
        return nullptr;
    }
    void* handle = real(decoder, error);
    if (handle && param) param(handle, kAddFlags, kQuiet, 0.0);
    return handle;
}

namespace kd {

SdlCues::SdlCues(std::vector<std::string> dataFolders) : dataFolders_(std::move(dataFolders)) {
    configureSdlOnce();
    post(Call{Verb::Open, {}});
    worker_ = std::thread([this] { run(); });
}

SdlCues::~SdlCues() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    worker_.join();
    // Only what this instance opened is closed (SDL counts subsystem users);
    // chunks are plain memory and outlive the device.
    shut();
    for (Track& t : tracks_) {
        dropTail(t);
        Mix_FreeChunk(t.chunk);
    }
}

void SdlCues::post(Call call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    wake_.notify_one();
}

void SdlCues::run() {
    std::unique_lock lock(mutex_);
    const auto called = [this] { return quit_ || !calls_.empty(); };
    for (;;) {
        // Without a device, the retry comes on time even if no call does.
        if (open_) {
            wake_.wait(lock, called);
        } else if (!wake_.wait_until(lock, nextTry_, called)) {
            lock.unlock();
            ready();
            lock.lock();
            continue;
        }
        if (quit_) return;
        const Call call = std::move(calls_.front());
        calls_.pop_front();
        lock.unlock();
        perform(call);
        lock.lock();
    }
}

void SdlCues::perform(const Call& call) {
    switch (call.verb) {
        case Verb::Open:
        case Verb::Check:
            ready();
            return;
        case Verb::Mute:
            muted_ = call.on;
            if (open_) applyVolume();
            return;
        case Verb::Pause:
            paused_ = call.on;
            if (!open_) return;
            // A paused channel still counts as playing, so a cue held here is
            // not started afresh by the next play.
            paused_ ? Mix_Pause(-1) : Mix_Resume(-1);
            return;
        case Verb::Start: {
            if (!ready()) return;
            const int channel = channelOf(call.file);
            Mix_Chunk* chunk = chunkOf(channel);
            if (!chunk) return;
            // From the beginning, cutting a fade that may still run.
            Mix_HaltChannel(channel);
            dropTail(tracks_[std::size_t(channel)]);
            Mix_PlayChannel(channel, chunk, 0);
            return;
        }
        case Verb::Resume: {
            if (!ready()) return;
            const int channel = channelOf(call.file);
            Mix_Chunk* chunk = chunkOf(channel);
            if (!chunk || call.fromMs < 0) return;
            // Whole frames of 16-bit stereo at the device's rate.
            const auto skip = std::int64_t(call.fromMs) * kRate / 1000 * (2 * kOutChannels);
            if (skip >= std::int64_t(chunk->alen)) return;
            Track& t = tracks_[std::size_t(channel)];
            Mix_HaltChannel(channel);
            dropTail(t);
            // Borrows the decoded samples: nothing is copied or decoded again.
            t.tail = Mix_QuickLoad_RAW(chunk->abuf + skip, Uint32(std::int64_t(chunk->alen) - skip));
            if (!t.tail) return;
            Mix_PlayChannel(channel, t.tail, 0);
            if (paused_) Mix_Pause(channel);
            return;
        }
        case Verb::Fade: {
            if (!ready()) return;
            const int channel = channelOf(call.file);
            if (Mix_Playing(channel) != 0) Mix_FadeOutChannel(channel, int(kCloseFadeMs));
            return;
        }
    }
}

bool SdlCues::open() {
    // SDL asks the sound server's own client library, which knows every place
    // a server can be announced (PULSE_SERVER, client.conf, the X11 root
    // window, the runtime folder or its link in ~/.config/pulse, PipeWire).
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No format changes allowed: SDL converts for the device, so chunks decoded
    // for an earlier device stay valid after a reopen.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kOutChannels, kFrames, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The machine's own files get their channels and are decoded now: the
    // jackpot music takes ~35 ms to decode, too long a stall mid-game.
    for (std::string_view file : {kStopCue, kReachCue, kReachMusic, kJackpotMusic, kRelotteryCue}) {
        channelOf(file);
    }
    // Every open starts with the library's default channel count.
    Mix_AllocateChannels(static_cast<int>(tracks_.size()));
    applyVolume();
    for (std::size_t i = 0; i < tracks_.size(); ++i) chunkOf(static_cast<int>(i));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    removed_ = false;  // news of an earlier device
    // A lost device is heard as SDL posts it, not only at the next call: the
    // jackpot music may run for seconds with no other cue.
    SDL_AddEventWatch(&SdlCues::onEvent, this);
    open_ = true;
    return true;
}

int SdlCues::onEvent(void* self, SDL_Event* event) {
    // On SDL's own thread: only hand the news to the worker.
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0) {
        auto* cues = static_cast<SdlCues*>(self);
        cues->removed_ = true;
        cues->post(Call{Verb::Check, {}});
    }
    return 1;
}

void SdlCues::shut() {
    if (!open_) return;
    // Mixer calls after this would touch freed channels: open_ guards them all.
    open_ = false;
    SDL_DelEventWatch(&SdlCues::onEvent, this);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlCues::deviceLost() {
    // SDL's audio thread posts this within a few ms of the server going away;
    // peeking needs no event pumping, so it is cheap to do on every call.
    SDL_Event events[8];
    bool lost = false;
    int n = 0;
    while ((n = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_AUDIODEVICEADDED,
                               SDL_AUDIODEVICEREMOVED)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (events[i].type == SDL_AUDIODEVICEREMOVED && events[i].adevice.iscapture == 0) {
                lost = true;
            }
        }
    }
    // The watch's word, which may come before the event is in the queue.
    return removed_.exchange(false) || lost;
}

bool SdlCues::ready() {
    const bool wasOpen = open_;
    reopened_ = false;
    const bool ok = readyNow();
    // Without a device nothing sounds: a play is over at once.
    silent_ = !ok;
    const Device now = ok ? Device::Open : Device::Missing;
    // A device lost and found again at once is news too: what it was
    // playing is gone.
    if (device_.exchange(now) != now || (ok && wasOpen && reopened_)) {
        // Called under the lock, so a watcher taken away is never called after.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (watcher_) watcher_();
    }
    return ok;
}

void SdlCues::watchDevice(std::function<void()> watcher) {
    const std::lock_guard<std::mutex> lock(mutex_);
    watcher_ = std::move(watcher);
}

bool SdlCues::readyNow() {
    if (open_) {
        if (!deviceLost()) return true;
        shut();
        // The driver is chosen at init, so a fresh init may find a new server.
        reopened_ = true;
        if (open()) return true;
        nextTry_ = std::chrono::steady_clock::now() + kRetryEvery;
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextTry_) return false;
    if (open()) return true;
    nextTry_ = now + kRetryEvery;
    return false;
}

int SdlCues::channelOf(std::string_view file) {
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i].file == file) return static_cast<int>(i);
    }
    tracks_.push_back(Track{std::string(file)});
    const int channel = static_cast<int>(tracks_.size()) - 1;
    if (open_) {
        Mix_AllocateChannels(static_cast<int>(tracks_.size()));
        Mix_Volume(channel, muted_ ? 0 : MIX_MAX_VOLUME);
    }
    return channel;
}

Mix_Chunk* SdlCues::chunkOf(int channel) {
    Track& t = tracks_[static_cast<std::size_t>(channel)];
    if (!t.chunk && !t.broken) {
        t.chunk = load(t.file);
        t.broken = t.chunk == nullptr;
        // Bytes of 16-bit stereo at the device's rate, rounded up to whole ms;
        // a file that cannot sound is over at once.
        const auto frames = t.chunk ? std::int64_t(t.chunk->alen) / (2 * kOutChannels) : 0;
        const std::lock_guard<std::mutex> lock(mutex_);
        lengths_[t.file] = (frames * 1000 + kRate - 1) / kRate;
    }
    return t.chunk;
}

Mix_Chunk* SdlCues::load(const std::string& file) const {
    const auto path = findCueFile(file, dataFolders_);
    const auto bytes = path ? readCueFile(*path) : std::nullopt;
    if (!bytes) return nullptr;
    // Decoding needs an open device (it converts to the device's format).
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
}

void SdlCues::dropTail(Track& t) {
    if (!t.tail) return;
    // Made by Mix_QuickLoad_RAW: freeing it leaves the borrowed samples alone.
    Mix_FreeChunk(t.tail);
    t.tail = nullptr;
}

void SdlCues::applyVolume() { Mix_Volume(-1, muted_ ? 0 : MIX_MAX_VOLUME); }

void SdlCues::start(std::string_view file, std::int64_t) { post(Call{Verb::Start, std::string(file)}); }

void SdlCues::fade(std::string_view file, std::int64_t) { post(Call{Verb::Fade, std::string(file)}); }

std::int64_t SdlCues::lengthMs(std::string_view file) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = lengths_.find(file);
    if (it != lengths_.end()) return it->second;
    return silent_ ? 0 : kUnknownLength;
}

void SdlCues::resume(std::string_view file, std::int64_t, std::int64_t fromMs) {
    post(Call{Verb::Resume, std::string(file), false, fromMs});
}

void SdlCues::setMuted(bool muted) { post(Call{Verb::Mute, {}, muted}); }

void SdlCues::setPaused(bool paused) { post(Call{Verb::Pause, {}, paused}); }

}  // namespace kd
