#pragma once
// The sound cues the window plays through the system's audio: it performs
// the session's decisions (start, fade) and holds no rule of its own.
#include <functional>
#include <memory>

#include "machine/cues.h"
#include "machine/voices.h"

namespace kd {

// Cues with a mute switch: muted plays are silent, but what counts as playing
// is kept as if they were heard (unmuting mid-cue makes the rest audible).
class SystemCues : public CuePerformer {
public:
    virtual void setMuted(bool muted) = 0;
    // Holds every cue where it is, and lets them play on from there.
    virtual void setPaused(bool paused) = 0;

    // Whether there is a device to sound on: unknown until the first open
    // has been tried, then open or missing as the device comes and goes.
    enum class Device : std::uint8_t { Trying, Open, Missing };
    virtual Device device() const { return Device::Open; }
    // Told on the cues' own thread whenever device() changes, or the device
    // was lost and found again at once; the watcher only hands the news over
    // to its own thread (it must not call the cues). One watcher; once
    // replaced or cleared, the old one is never called again.
    virtual void watchDevice(std::function<void()> /*watcher*/) {}
};

// The cues on the system's audio (SDL2_mixer). Without a sound server or
// device every call is silent; sound comes back when the server does.
// One instance at a time: the audio library it drives is process-wide.
std::unique_ptr<SystemCues> makeSystemCues();

}  // namespace kd
