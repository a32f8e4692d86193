#include "record/recorder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "host/shell/commands.h"
#include "host/sound/cue_files.h"
#include "sim/session.h"
#include "record/cue_mix.h"
#include "record/encoder.h"
#include "record/sound_file.h"
#include "record/span.h"
#include "sim/atomic_file.h"
#include "sim/exit_status.h"
#include "sim/progress.h"
#include "sim/quote.h"
#include "sim/signals.h"
#include "view/geometry.h"
#include "view/main_window.h"

namespace kd {

namespace {

// Set by SIGINT, SIGTERM or SIGHUP once the clip's temporary exists.
const std::atomic<bool>& gStop = sig::stopFlag();

// Nobody clicks in a clip: the window's buttons hand nothing to the desktop.
class NoDesktop final : public Desktop {
public:
    bool open(const std::string&, const std::string&) override { return false; }
    std::string programFolder() override { return "/"; }
};

// H:MM:SS, or M:SS.s under an hour: a clip's length as a player reads it.
std::string clipLength(std::int64_t ms) {
    char buf[48];
    if (ms >= 3600000)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(ms / 3600000),
                      static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", static_cast<long long>(ms / 60000),
                      static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms / 100 % 10));
    return buf;
}

std::string fileSize(std::uintmax_t bytes) {
    char buf[32];
    if (bytes >= 1000000)
        std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.0f kB", double(bytes) / 1e3);
    return buf;
}

std::string ordinal(std::int64_t n) {
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                         : n % 10 == 1                    ? "st"
                         : n % 10 == 2                    ? "nd"
                         : n % 10 == 3                    ? "rd"
                                                          : "th";
    return std::to_string(n) + suffix;
}

// "seed 101, game 6 (the 2nd spear)" or "seed 7, games 1-10": what the clip
// shows, for the success line and the file's title.
std::string whatIsShown(const ClipSettings& r, const record::Span& span) {
    std::string s = "seed " + std::to_string(r.seed) + ", ";
    if (span.firstGame == span.lastGame)
        s += "game " + std::to_string(span.firstGame);
    else
        s += "games " + std::to_string(span.firstGame) + "-" + std::to_string(span.lastGame);
    if (r.event) s += " (the " + (r.nth > 1 ? ordinal(r.nth) + " " : std::string()) + *r.event + ")";
    return s;
}

std::string tooLong(std::int64_t ms, bool atLeast) {
    return std::string("the clip would be ") + (atLeast ? "at least " : "") + clipLength(ms) +
           " long, over an hour; --long allows it";
}

// Qt paints offscreen; the pixel ratio is the clip's scale, whatever the
// environment asks of the desktop.
void prepareQt(int scale) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    for (const char* v : {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                          "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(v);
}

}  // namespace

int recordClip(int argc, char** argv, const ClipSettings& r) {
    const std::string& file = r.file;
    auto say = [](const std::string& line) { std::cerr << "kd: " << line << '\n'; };
    OutputSet out;
    auto interrupted = [&] {
        out.abandon();
        say("interrupted; no clip written");
        return exitForSignal(sig::stopSignal());
    };

    // A range of games is at least this long: refused before any search.
    if (r.games && !r.allowLong) {
        const std::int64_t least = (r.games->second - r.games->first + 1) * record::kShortestGameMs + r.afterMs;
        if (least > kMaxClipMs) {
            say(tooLong(least, true));
            return kExitUsage;
        }
    }
    // The libraries' own chatter stays off the terminal; failures are told here.
    av_log_set_level(AV_LOG_QUIET);
    // The file first: a folder that cannot take it fails before any work.
    const int clipFile = out.addByName("--record", file);
    if (!out.open()) {
        say(out.error());
        return kExitUsage;
    }
    // Once the temporary exists, a signal would remove it and end kd at
    // once; the render stops between frames instead, erases its bar and
    // removes the temporary the same way (a second signal ends at once).
    sig::askToStop(true);

    const record::SpanResult found = record::findSpan(r, &gStop);
    if (gStop) return interrupted();
    if (!found.span) {
        say(found.error);
        return kExitUsage;
    }
    const record::Span span = *found.span;
    if (span.to - span.from > kMaxClipMs && !r.allowLong) {
        say(tooLong(span.to - span.from, false));
        return kExitUsage;
    }
    const std::string shown = whatIsShown(r, span);

    std::map<std::string, record::Pcm> sounds;
    if (!r.mute) {
        std::vector<std::string> missing;
        sounds = record::loadCueSounds(programDataFolders(), missing);
        if (!missing.empty()) {
            std::string names;
            for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
            say("sound files not found or unreadable (their cues are silent): " + names);
        }
    }
    record::CueMix mix(sounds);

    prepareQt(r.scale);
    QApplication app(argc, argv);
    Session session(r.seed);
    if (!r.mute) session.setPerformer(&mix);
    Machine& machine = session.machine();
    const Window& model = session.window();
    NoDesktop desktop;
    Shell shell(desktop);
    view::MainWindow window(session, shell);
    window.canvas().setCaptionCache(true);
    // Start is clicked at virtual 0, as in the span's search.
    machine.clickStart();
    window.startButton().setEnabled(model.Start.enabled);

    record::EncoderSettings set;
    set.container = r.webm ? record::Container::WebM : record::Container::Mp4;
    // Nothing that differs between runs: the same command gives the same bytes.
    set.title = "kd: " + shown;
    set.description = "kd " KD_VERSION " --record, " + shown + ", " + std::to_string(span.to - span.from) +
                      " ms from virtual " + std::to_string(span.from) + " ms, " + std::to_string(r.fps) + " fps, scale " +
                      std::to_string(r.scale) + (r.mute ? ", muted" : "");
    set.width = view::kClientWidthPx * r.scale;
    set.height = view::kClientHeightPx * r.scale;
    set.fps = r.fps;
    set.audio = !r.mute;
    record::Encoder encoder;
    auto writeFailed = [&] {
        encoder.abandon();
        out.abandon();
        say("cannot write " + quote(file) + ": " + encoder.error());
        return kExitWriteFailed;
    };
    if (!encoder.open(out.temporary(clipFile), set)) return writeFailed();

    // Up to the clip's start headless: only the cues still sounding matter.
    for (Millis t = 0; t < span.from;) {
        t = std::min(span.from, t + 10000);
        machine.runUntil(t);
        mix.mixInto(t * record::kSamplesPerMs, 0, nullptr);
        if (gStop) return interrupted();
    }

    const int coded = record::Encoder::codedWidth(set.width, set.container);
    QImage frame(coded, set.height, QImage::Format_RGB32);
    frame.setDevicePixelRatio(r.scale);
    // The nearest whole number of frames: the picture track ends within half
    // a frame of the sound's exact end.
    const std::int64_t frames = std::max<std::int64_t>(1, ((span.to - span.from) * r.fps + 500) / 1000);
    const std::int64_t endSample = span.to * record::kSamplesPerMs;
    std::int64_t sample = span.from * record::kSamplesPerMs;
    std::vector<float> audio;
    auto addAudioUpTo = [&](std::int64_t until) {
        until = std::min(until, endSample);
        if (r.mute || until <= sample) return true;
        audio.assign(std::size_t(until - sample) * record::kAudioChannels, 0.0f);
        mix.mixInto(sample, until - sample, audio.data());
        sample = until;
        return encoder.addAudio(audio.data(), std::int64_t(audio.size() / record::kAudioChannels));
    };

    const bool tty = isatty(STDERR_FILENO) == 1;
    Progress progress(std::cerr, {"recording", "frames", frames, 1.0 / r.fps, 1, tty ? Progress::terminalColumns(STDERR_FILENO) : 80},
                      tty);
    for (std::int64_t k = 0; k < frames; ++k) {
        if (gStop) {
            progress.end();
            encoder.abandon();
            return interrupted();
        }
        const Millis t = span.from + k * 1000 / r.fps;
        machine.runUntil(t);
        {
            QPainter p(&frame);
            window.render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        if (coded > set.width) {
            // The extra column H.264 needs repeats the last one.
            for (int y = 0; y < set.height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
                line[set.width] = line[set.width - 1];
            }
        }
        if (!encoder.addFrame(frame.constBits(), int(frame.bytesPerLine()))) {
            progress.end();
            return writeFailed();
        }
        // Every cue up to this tick is known: the sound up to the next ms can go.
        if (!addAudioUpTo((t + 1) * record::kSamplesPerMs)) {
            progress.end();
            return writeFailed();
        }
        progress.update(k + 1);
    }
    machine.runUntil(span.to - 1);
    if (!addAudioUpTo(endSample) || !encoder.finish()) {
        progress.end();
        return writeFailed();
    }
    progress.end();
    if (gStop) return interrupted();
    if (!out.finishFiles() || !out.commit()) {
        say(out.error());
        return kExitWriteFailed;
    }
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
    say("wrote " + escaped(file) + ": " + shown + ", " + clipLength(span.to - span.from) + (ec ? "" : ", " + fileSize(bytes)));
    return kExitOk;
}

}  // namespace kd
