#include "host/sound/sdl_cues.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace kd {
namespace {

constexpr int kRate = 44100;
constexpr int kOutChannels = 2;
// 512 frames starts cues ~15 ms sooner but drops out while the GUI is busy.
constexpr int kFrames = 1024;
// A hard halt clicks; a fade this short still sounds like "at once".
constexpr int kCloseFadeMs = 15;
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

// A server killed hard leaves its socket file behind: a connect tells (it
// is refused at once when nobody listens).
bool listening(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return true;  // cannot check: let SDL try
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Whether opening the device could succeed at all. With no sound server's
// socket and no sound card, SDL would still load its drivers and ALSA parse
// its configuration on every retry: 5 to 80 ms on the window's thread, for
// nothing. A server that starts later creates its socket, so sound still
// comes back at the next retry.
bool deviceMayExist() {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;  // chosen on purpose (dummy, disk...)
    if (const char* s = std::getenv("PULSE_SERVER"); s && *s) {
        std::string server = s;
        if (server.rfind("unix:", 0) == 0) server.erase(0, 5);
        // A network server or a list of servers cannot be checked cheaply.
        if (server.empty() || server[0] != '/' || server.find(' ') != std::string::npos) return true;
        if (listening(server)) return true;
    } else {
        std::string runtime;
        if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
            runtime = r;
        } else {
            runtime = "/run/user/" + std::to_string(getuid());
        }
        for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
            if (listening(runtime + socket)) return true;
        }
    }
    // A sound card: an ALSA playback device.
    DIR* dir = opendir("/dev/snd");
    if (!dir) return false;
    bool card = false;
    while (const dirent* e = readdir(dir)) {
        const std::size_t n = std::strlen(e->d_name);
        if (std::strncmp(e->d_name, "pcmC", 4) == 0 && n > 0 && e->d_name[n - 1] == 'p') {
            card = true;
            break;
        }
    }
    closedir(dir);
    return card;
}

}  // namespace

SdlCues::SdlCues() {
    configureSdlOnce();
    if (!open()) nextTry_ = std::chrono::steady_clock::now() + kRetryEvery;
}

SdlCues::~SdlCues() {
    // Only what this instance opened is closed (SDL counts subsystem users);
    // chunks are plain memory and outlive the device.
    shut();
    for (Track& t : tracks_) Mix_FreeChunk(t.chunk);
}

bool SdlCues::open() {
    if (!deviceMayExist()) return false;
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
    open_ = true;
    return true;
}

void SdlCues::shut() {
    if (!open_) return;
    // Mixer calls after this would touch freed channels: open_ guards them all.
    open_ = false;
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
    return lost;
}

bool SdlCues::ready() {
    if (open_) {
        if (!deviceLost()) return true;
        shut();
        // The driver is chosen at init, so a fresh init may find a new server.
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
        // Decoding needs an open device (it converts to the device's format).
        t.chunk = Mix_LoadWAV(t.file.c_str());
        t.broken = t.chunk == nullptr;
    }
    return t.chunk;
}

void SdlCues::applyVolume() { Mix_Volume(-1, muted_ ? 0 : MIX_MAX_VOLUME); }

void SdlCues::play(std::string_view file) {
    if (!ready()) return;
    const int channel = channelOf(file);
    Mix_Chunk* chunk = chunkOf(channel);
    if (!chunk) return;
    // A closed cue fades out for a few ms but still counts as playing: it must
    // restart, so only a cue that is not fading out is left to play on.
    if (Mix_Playing(channel) != 0 && Mix_FadingChannel(channel) != MIX_FADING_OUT) return;
    Mix_HaltChannel(channel);
    Mix_PlayChannel(channel, chunk, 0);
}

void SdlCues::close(std::string_view file) {
    if (!ready()) return;
    const int channel = channelOf(file);
    if (Mix_Playing(channel) != 0 && Mix_FadingChannel(channel) != MIX_FADING_OUT) {
        Mix_FadeOutChannel(channel, kCloseFadeMs);
    }
}

void SdlCues::setMuted(bool muted) {
    muted_ = muted;
    if (open_) applyVolume();
}

void SdlCues::setPaused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    // A paused channel still counts as playing, so a cue held here is not
    // started afresh by the next play.
    paused ? Mix_Pause(-1) : Mix_Resume(-1);
}

}  // namespace kd
