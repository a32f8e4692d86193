#pragma once
// Sound cues on SDL2_mixer: one mixer channel per file, each file decoded once
// into memory (looked up in the current directory): the five files of the
// machine when the device first opens, any other name on its first play.
//
// Everything runs on the caller's thread apart from SDL's own audio thread.
// The device is opened when the cues are made; if that fails, or the sound
// server goes away later, every call is silent and the open is retried from
// play/close at most once per second, so sound returns with the server.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/sound/system_cues.h"

struct Mix_Chunk;

namespace kd {

class SdlCues final : public SystemCues {
public:
    SdlCues();
    ~SdlCues() override;
    SdlCues(const SdlCues&) = delete;
    SdlCues& operator=(const SdlCues&) = delete;

    void play(std::string_view file) override;
    void close(std::string_view file) override;
    void setMuted(bool muted) override;
    void setPaused(bool paused) override;

private:
    struct Track {
        std::string file;
        Mix_Chunk* chunk = nullptr;
        bool broken = false;  // missing or undecodable: stays silent
    };

    bool ready();                // device open, after noticing a lost device and retrying
    bool open();
    void shut();
    bool deviceLost();
    int channelOf(std::string_view file);  // the track's index is its channel
    Mix_Chunk* chunkOf(int channel);
    void applyVolume();

    std::vector<Track> tracks_;
    bool open_ = false;
    bool muted_ = false;
    bool paused_ = false;
    std::chrono::steady_clock::time_point nextTry_{};
};

}  // namespace kd
