#include "record/recorder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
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

QtMessageHandler gQtMessages = nullptr;  // the handler before the clip's own

// Qt ends the program on a fatal error (no platform plugin to paint with):
// the clip's temporary goes first, and kd says its one line.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (gQtMessages) gQtMessages(type, context, message);
        return;
    }
    sig::removeTemporaries();
    const QByteArray line = "kd: the clip could not be painted: " +
                            message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.constData(), static_cast<std::size_t>(line.size()));
    _exit(kExitWriteFailed);
}

// The clip's handler of Qt's messages, for as long as its toolkit runs.
class QtFatalGuard {
public:
    QtFatalGuard() { gQtMessages = qInstallMessageHandler(onQtMessage); }
    ~QtFatalGuard() { qInstallMessageHandler(gQtMessages); }
    QtFatalGuard(const QtFatalGuard&) = delete;
    QtFatalGuard& operator=(const QtFatalGuard&) = delete;
};

// Qt paints offscreen; the pixel ratio is the clip's scale, whatever the
// environment asks of the desktop.
void prepareQt(int scale) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    for (const char* v : {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                          "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(v);
}

void say(const std::string& line) { std::cerr << "kd: " << line << '\n'; }

// A range of games is at least this long: refused before any search.
bool refuseRangeTooLong(const ClipSettings& r) {
    if (!r.games || r.allowLong) return false;
    const std::int64_t least = (r.games->second - r.games->first + 1) * record::kShortestGameMs + r.afterMs;
    if (least <= kMaxClipMs) return false;
    say(tooLong(least, true));
    return true;
}

// What one clip holds from its temporary file to its commit.
struct Clip {
    explicit Clip(const ClipSettings& settings) : r(settings), mix(sounds) {}

    const ClipSettings& r;
    OutputSet out;
    int file = -1;  // the clip's index in `out`
    record::Span span;
    std::string shown;  // what the clip shows: its line and its title
    std::map<std::string, record::Pcm> sounds;
    record::CueMix mix;  // reads `sounds`, filled before the first cue
    record::EncoderSettings set;
    record::Encoder encoder;
    std::int64_t sample = 0;  // the sound track is written up to here
};

// Why a render ends before its commit.
enum class Halt { No, Interrupted, WriteFailed };

// The temporary goes, kd says why, and the status tells it.
int halted(Clip& c, Halt why) {
    c.encoder.abandon();
    c.out.abandon();
    if (why == Halt::Interrupted) {
        say("interrupted; no clip written");
        return exitForSignal(sig::stopSignal());
    }
    say("cannot write " + quote(c.r.file) + ": " + c.encoder.error());
    return kExitWriteFailed;
}

// The file first: a folder that cannot take it fails before any work.
bool openOutput(Clip& c) {
    c.file = c.out.addByName("--record", c.r.file);
    if (!c.out.open()) {
        say(c.out.error());
        return false;
    }
    // Once the temporary exists, a signal would remove it and end kd at
    // once; the render stops between frames instead, erases its bar and
    // removes the temporary the same way (a second signal ends at once).
    sig::askToStop(true);
    return true;
}

// The span on the virtual clock, or the status kd ends with instead.
std::optional<int> findClipSpan(Clip& c) {
    const record::SpanResult found = record::findSpan(c.r, &gStop);
    if (gStop) return halted(c, Halt::Interrupted);
    if (!found.span) {
        say(found.error);
        return kExitUsage;
    }
    c.span = *found.span;
    if (c.span.to - c.span.from > kMaxClipMs && !c.r.allowLong) {
        say(tooLong(c.span.to - c.span.from, false));
        return kExitUsage;
    }
    c.shown = whatIsShown(c.r, c.span);
    return std::nullopt;
}

// The cues' sounds, unless muted; the ones missing are named once.
void loadSounds(Clip& c) {
    if (c.r.mute) return;
    std::vector<std::string> missing;
    c.sounds = record::loadCueSounds(programDataFolders(), missing);
    if (missing.empty()) return;
    std::string names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    say("sound files not found or unreadable (their cues are silent): " + names);
}

// Start is clicked at virtual 0, as in the span's search.
void startOffscreen(view::MainWindow& window, Session& session) {
    window.canvas().setCaptionCache(true);
    session.clickStart();
    window.startButton().setEnabled(session.window().Start.enabled);
}

record::EncoderSettings encoderSettings(const Clip& c) {
    const ClipSettings& r = c.r;
    record::EncoderSettings set;
    set.container = r.webm ? record::Container::WebM : record::Container::Mp4;
    // Nothing that differs between runs: the same command gives the same bytes.
    set.title = "kd: " + c.shown;
    set.description = "kd " KD_VERSION " --record, " + c.shown + ", " + std::to_string(c.span.to - c.span.from) +
                      " ms from virtual " + std::to_string(c.span.from) + " ms, " + std::to_string(r.fps) +
                      " fps, scale " + std::to_string(r.scale) + (r.mute ? ", muted" : "");
    set.width = view::kClientWidthPx * r.scale;
    set.height = view::kClientHeightPx * r.scale;
    set.fps = r.fps;
    set.audio = !r.mute;
    return set;
}

// Up to the clip's start headless: only the cues still sounding matter.
Halt runHeadlessToStart(Clip& c, Session& session) {
    for (Millis t = 0; t < c.span.from;) {
        t = std::min(c.span.from, t + 10000);
        session.runUntil(t);
        c.mix.mixInto(t * record::kSamplesPerMs, 0, nullptr);
        if (gStop) return Halt::Interrupted;
    }
    c.sample = c.span.from * record::kSamplesPerMs;
    return Halt::No;
}

// The sound from where the track stands up to `until` (at most the span's end).
bool addAudioUpTo(Clip& c, std::int64_t until, std::vector<float>& audio) {
    until = std::min(until, c.span.to * record::kSamplesPerMs);
    if (c.r.mute || until <= c.sample) return true;
    audio.assign(std::size_t(until - c.sample) * record::kAudioChannels, 0.0f);
    c.mix.mixInto(c.sample, until - c.sample, audio.data());
    c.sample = until;
    return c.encoder.addAudio(audio.data(), std::int64_t(audio.size() / record::kAudioChannels));
}

// The window as it stands, painted into `frame`.
void paintFrame(view::MainWindow& window, const record::EncoderSettings& set, QImage& frame) {
    {
        QPainter p(&frame);
        window.render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (frame.width() > set.width) {
        // The extra column H.264 needs repeats the last one.
        for (int y = 0; y < set.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
            line[set.width] = line[set.width - 1];
        }
    }
}

// Every frame at its virtual time with the sound up to it, then the rest of
// the sound and the container's end; the bar stays until the encoder is done.
Halt renderFrames(Clip& c, Session& session, view::MainWindow& window) {
    const ClipSettings& r = c.r;
    QImage frame(record::Encoder::codedWidth(c.set.width, c.set.container), c.set.height, QImage::Format_RGB32);
    frame.setDevicePixelRatio(r.scale);
    // The nearest whole number of frames: the picture track ends within half
    // a frame of the sound's exact end.
    const std::int64_t frames = std::max<std::int64_t>(1, ((c.span.to - c.span.from) * r.fps + 500) / 1000);
    std::vector<float> audio;
    const bool tty = isatty(STDERR_FILENO) == 1;
    Progress progress(std::cerr,
                      {"recording", "frames", frames, 1.0 / r.fps, 1, tty ? Progress::terminalColumns(STDERR_FILENO) : 80},
                      tty);
    auto halt = [&](Halt why) {
        progress.end();
        return why;
    };
    for (std::int64_t k = 0; k < frames; ++k) {
        if (gStop) return halt(Halt::Interrupted);
        const Millis t = c.span.from + k * 1000 / r.fps;
        session.runUntil(t);
        paintFrame(window, c.set, frame);
        if (!c.encoder.addFrame(frame.constBits(), int(frame.bytesPerLine()))) return halt(Halt::WriteFailed);
        // Every cue up to this tick is known: the sound up to the next ms can go.
        if (!addAudioUpTo(c, (t + 1) * record::kSamplesPerMs, audio)) return halt(Halt::WriteFailed);
        progress.update(k + 1);
    }
    session.runUntil(c.span.to - 1);
    if (!addAudioUpTo(c, c.span.to * record::kSamplesPerMs, audio) || !c.encoder.finish())
        return halt(Halt::WriteFailed);
    return halt(gStop ? Halt::Interrupted : Halt::No);
}

// The temporary becomes the clip.
bool commit(Clip& c) {
    if (c.out.finishFiles() && c.out.commit()) return true;
    say(c.out.error());
    return false;
}

// What the clip shows, how long it is and, when known, its size.
void sayWritten(const Clip& c) {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(c.r.file, ec);
    say("wrote " + escaped(c.r.file) + ": " + c.shown + ", " + clipLength(c.span.to - c.span.from) +
        (ec ? "" : ", " + fileSize(bytes)));
}

}  // namespace

int recordClip(int argc, char** argv, const ClipSettings& r) {
    if (refuseRangeTooLong(r)) return kExitUsage;
    // The libraries' own chatter stays off the terminal; failures are told here.
    av_log_set_level(AV_LOG_QUIET);
    Clip clip(r);
    if (!openOutput(clip)) return kExitUsage;
    if (const std::optional<int> status = findClipSpan(clip)) return *status;
    loadSounds(clip);

    const QtFatalGuard fatal;
    prepareQt(r.scale);
    QApplication app(argc, argv);
    Session session(r.seed);
    if (!r.mute) session.setPerformer(&clip.mix);
    NoDesktop desktop;
    Shell shell(desktop);
    view::MainWindow window(session, shell);
    startOffscreen(window, session);

    clip.set = encoderSettings(clip);
    if (!clip.encoder.open(clip.out.temporary(clip.file), clip.set)) return halted(clip, Halt::WriteFailed);
    Halt why = runHeadlessToStart(clip, session);
    if (why == Halt::No) why = renderFrames(clip, session, window);
    if (why != Halt::No) return halted(clip, why);
    if (!commit(clip)) return kExitWriteFailed;
    sayWritten(clip);
    return kExitOk;
}

}  // namespace kd
