// kd-record: the clip maker that `kd --record` hands its command line to, so
// that only a clip loads FFmpeg's libraries; the window and the simulator
// start without them.
#include <iostream>
#include <new>
#include <system_error>
#include <string>
#include <vector>

#include "app/options.h"
#include "sim/exit_status.h"
#include "record/recorder.h"
#include "view/lifecycle.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kd::ParseResult parsed = kd::parseOptions(args);
    if (!parsed.error.empty() || !parsed.options.record.file) {
        std::cerr << "kd: " << (parsed.error.empty() ? "kd-record needs --record FILE" : parsed.error) << "; "
                  << kd::usage() << '\n';
        return kd::kExitUsage;
    }
    const kd::Options& o = parsed.options;
    const kd::Record& r = o.record;
    kd::view::quietRuntimeDirNotice();  // headless: the notice says nothing to a user
    kd::ClipSettings clip;
    clip.file = *r.file;
    clip.webm = kd::clipContainer(*r.file) == kd::ClipContainer::WebM;
    clip.seed = *o.seed;
    clip.games = r.games;
    clip.event = r.event;
    clip.nth = r.nth;
    clip.beforeMs = r.beforeMs;
    clip.afterMs = r.afterMs;
    clip.fps = r.fps;
    clip.scale = r.scale;
    clip.mute = o.mute;
    clip.allowLong = r.allowLong;
    // Out of memory or threads, the clip's temporary goes as the stack unwinds.
    try {
        return kd::recordClip(argc, argv, clip);
    } catch (const std::bad_alloc&) {
        std::cerr << "kd: out of memory; no clip written\n";
    } catch (const std::system_error& e) {
        std::cerr << "kd: out of resources (" << e.what() << "); no clip written\n";
    }
    return kd::kExitNoResources;
}
