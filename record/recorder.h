#pragma once
// kd --record: a seeded span of the machine rendered to a video file, frames
// painted by the window's own widgets offscreen at exact virtual times and
// the cues mixed at their exact tick times. No display, no sound server.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kd {

// What to record, filled from the command line by the program.
struct ClipSettings {
    std::string file;
    bool webm = false;  // else MP4 (the program reads it from the extension)
    std::uint64_t seed = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> games;  // A-B, or
    std::optional<std::string> event;                            // the nth game of a kind
    std::int64_t nth = 1;
    std::int64_t beforeMs = 0;  // widen the span
    std::int64_t afterMs = 0;
    int fps = 60;
    int scale = 1;
    bool mute = false;       // no audio track
    bool allowLong = false;  // a clip over kMaxClipMs
};

// A longer clip is refused unless asked for (--long): a slip in --games
// should not start days of rendering.
inline constexpr std::int64_t kMaxClipMs = 3600000;

// Returns the exit status: 0 written; 2 refused before rendering (no game of
// the kind, a clip over an hour, a FILE that cannot be written); 4 the write
// failed mid-render, or Qt could not start to paint it; 128 + signal when
// interrupted. It prints its one line itself: what was written, or why not.
int recordClip(int argc, char** argv, const ClipSettings& clip);

}  // namespace kd
