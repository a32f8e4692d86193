// The machine for the web page, through embind: a Session (the core) runs
// every tick at its exact time, reads the seed with the core's one parser,
// maps the page's wall clock to virtual time (speed, pause, lateness), decides
// the sound (the voices) and what the title shows when the user asks for
// gentle flashing. The page paints the widgets, and performs the starts and
// fades it reads back. Everything crosses as numbers, strings and JSON text.
#include <emscripten/bind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "sim/gentle.h"
#include "days/day.h"
#include "days/kind_chance.h"
#include "days/rows.h"
#include "sim/gallery.h"
#include "sim/jump.h"
#include "sim/stop_when.h"
#include "sim/run.h"
#include "sim/seed.h"
#include "sim/session.h"
#include "machine/rules.h"
#include "stats/data_lamp_model.h"
#include "web/wasm/cues.h"
#include "web/wasm/json.h"
#include "web/wasm/lamp_json.h"
#include "web/wasm/news.h"
#include "web/wasm/trace.h"
#include "web/wasm/widgets.h"

namespace kd::web {

namespace {

// Wall ms of the page (performance.now(), or a test's clock) as the
// clock's nanoseconds.
std::int64_t wallNs(double wallMs) { return std::int64_t(std::llround(wallMs * 1e6)); }

}  // namespace

// The seed as the command line reads it (the core's one parser): the seed
// back as a decimal string, or "" when the text is no seed. It stays a
// string on the page, as a JavaScript number holds only 53 bits.
std::string readSeed(const std::string& text) {
    const auto seed = parseSeed(text);
    return seed ? std::to_string(*seed) : std::string();
}

class Game {
public:
    // `seed`: a decimal string readSeed accepted.
    explicit Game(const std::string& seed) : session_(parseSeed(seed).value_or(0)) {
        session_.setPerformer(&performer_);
        session_.setSoundClock(&clock_);
        machine_.listen(lamp_);
        machine_.listen(news_);
        machine_.listen(days_);
        machine_.listen(stops_);
        machine_.listen(tally_);
        jumper_.setStops(&stops_);
    }
    ~Game() {
        machine_.ignore(stops_);
        machine_.ignore(tally_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // ---- jumps and stops (the core's: sim/jump.h, sim/stop_when.h) ----
    // Flat out and silent to the start of game `game` (Start pressed first),
    // then real time goes on from there at `wallMs`. As JSON:
    // {"outcome":"arrived"|"stopped"|"not-found"|"already-past"|"stalled",
    //  "game":G,"message":"…","stop":"停止: … (stopped: …)" or ""}.
    std::string jumpToGame(double game, double wallMs) {
        return jumped(jumper_.toGame(std::int64_t(game), jumpTrace()), wallMs);
    }
    std::string jumpToNext(const std::string& kind, double nth, double wallMs) {
        const std::optional<GameKind> k = parseGameKind(kind);
        if (!k) return jumped({JumpResult::Outcome::NotFound, 0, "unknown kind '" + kind + "'"}, wallMs);
        return jumped(jumper_.toNext(*k, std::max(1, int(nth)), jumpTrace()), wallMs);
    }
    double gamesStarted() const { return double(jumper_.gamesStarted()); }
    // Stop conditions as their one line of text (toText in sim/stop_when.h).
    void setStops(const std::string& text) { stops_.set(stopConditionsFrom(text)); }
    std::string stops() const { return toText(stops_.conditions()); }
    // The reason of the stop that holds the clock now, once; "" if none.
    std::string takeStop() { return std::exchange(stopText_, {}); }
    // Every kind with its chances and instance, for the gallery panel.
    std::string gallery() const {
        JsonWriter o;
        o.beginArray();
        for (const GameKindRow& r : kGameKinds) {
            const KindChance c = chanceOf(r.kind);
            const Instance i = instanceOf(r.kind);
            o.beginObject().member("kind", r.name).member("ja", japaneseName(r.kind)).member("en", englishName(r.kind));
            o.member("perNormalGame", fraction(c.perNormalGame));
            o.member("perReach", c.perReach ? fraction(*c.perReach) : "—");
            o.member("longRun", fraction(c.longRun));
            o.member("seed", std::to_string(i.seed)).member("game", i.game);
            o.member("instance", toString(i)).endObject();
        }
        o.endArray();
        return o.take();
    }
    // Kinds the day has shown so far, as {"kind":count,...}.
    std::string seen() const {
        JsonWriter o;
        o.beginObject();
        for (const GameKindRow& r : kGameKinds) o.member(r.name, tally_.seen(r.kind));
        o.endObject();
        return o.take();
    }

    void clickStart() { machine_.clickStart(); }
    bool startEnabled() const { return window_.Start.enabled; }

    double now() const { return double(machine_.now()); }
    // Exact run to t, as the headless simulator does; a stop condition ends
    // it at the tick where its event shows (takeStop() says why).
    void runUntil(double t) {
        while (session_.runNextTick(Millis(t), [this](Stage s) { traced(s); })) {
            if (stops_.pending()) {
                flushPending();
                if (const auto why = stops_.take()) stopText_ = stopText(*why, stops_.conditions());
                return;
            }
        }
        machine_.runUntil(Millis(t));  // nothing more is due: the clock moves on
        flushPending();
    }

    // ---- the real-time clock (wall ms of the page) ----
    // Virtual now happens at `wallMs`: the Start click, or a run made from
    // outside (tests).
    void anchor(double wallMs) { clock_.anchor(wallNs(wallMs), machine_.now()); }
    void setSpeed(double factor, double wallMs) {
        clock_.setSpeed(factor, wallNs(wallMs));
        shown_.setSpeed(clock_.speed());
    }
    void setPaused(bool on, double wallMs) { clock_.setPaused(on, wallNs(wallMs)); }
    bool paused() const { return clock_.paused(); }
    // The virtual ms the clock shows at `wallMs`, never behind the machine.
    double virtualAt(double wallMs) const {
        return double(std::max(Millis(std::floor(clock_.virtualAt(wallNs(wallMs)))), machine_.now()));
    }
    // A frame at `wallMs`: every tick the clock says is due, each at its exact
    // time (a frame far behind holds the clock at the due tick). True when a
    // tick ran.
    bool wakeAt(double wallMs) {
        const Wake w = session_.wake(clock_, wallNs(wallMs));
        if (!w.tickDue) return false;
        runUntil(double(w.to));
        holdIfStopped(wallMs);
        return true;
    }
    // Wall ms from `wallMs` until the next tick is due (0: due now); -1 when
    // nothing is due or the clock is paused.
    double wallUntilNext(double wallMs) const {
        const auto ns = session_.wallUntilNextTick(clock_, wallNs(wallMs));
        return ns ? double(*ns) / 1e6 : -1;
    }
    // Times the clock was held, frames too late to catch up.
    double holds() const { return double(clock_.holds()); }

    // The trace of `kd --simulate N --trace`: started here, N games flat out.
    std::string traceGames(double games) {
        std::string trace;
        if (window_.Start.enabled) machine_.clickStart();
        const RunStats st =
            runGames(machine_, std::int64_t(games), [&](Stage s) { appendTraceLine(trace, machine_.now(), s); });
        if (st.stalled) trace += "stalled\n";
        return trace;
    }
    // Lines "ms stage" of every tick run since tracing began (idle poll
    // checks left out, as in the headless trace).
    void setTracing(bool on) { trace_.setOn(on); }
    std::string takeTrace() { return trace_.take(); }

    // ---- the window model (WidgetJson) ----
    double version() { return widgets_.version(); }
    std::string pictures() const { return widgets_.pictures(); }
    std::string widgets() const { return widgets_.widgets(); }
    std::string takeChanges() { return widgets_.takeChanges(); }

    // Gentle on the eyes: no light flashes more than three times a second in
    // widgets() (the core's filter, sim/gentle.h).
    void setGentle(bool on) { shown_.setOn(on); }
    bool titleFlashing() const { return kd::titleFlashing(machine_); }
    // What happened since the last call, as keys (see News).
    std::string takeNews() { return news_.take(); }

    // ---- sound ----
    // The starts and fades decided since the last call, as
    // [{op: "start"|"fade", file, ms}].
    std::string takeCues() { return performer_.take(); }
    // A file's length once decoded; 0 for one that cannot sound.
    void setSoundLength(const std::string& file, double ms) { performer_.setLength(file, std::int64_t(ms)); }
    bool audible() const { return clock_.audible(); }

    // ---- the data lamp ----
    bool takeLampChanged() { return lamp_.takeChanged(); }
    // The record of days: the games finished since the last call, each with
    // the day's summary after it, as one JSON array ("[]" for none). The
    // page writes them to IndexedDB, or drops them while the record is off.
    std::string takeDayGames() {
        return dayGames_.take();
    }
    std::string lamp() const { return lampJson(lamp_); }

private:
    // After a stage's handler: the trace takes the tick once the scheduler
    // has counted it (an idle poll check is not counted).
    void traced(Stage s) {
        flushPending();
        stops_.tick(s);
        trace_.ran(machine_.now(), s, session_.ticksRun());
    }
    // A stop holds the clock at its tick, paused; the page shows why.
    void holdIfStopped(double wallMs) {
        if (stopText_.empty()) return;
        clock_.anchor(wallNs(wallMs), machine_.now());
        clock_.setPaused(true, wallNs(wallMs));
    }
    std::function<void(Stage)> jumpTrace() {
        flushPending();
        return trace_.during([this] { return machine_.now(); });
    }
    std::string jumped(const JumpResult& r, double wallMs) {
        clock_.anchor(wallNs(wallMs), machine_.now());
        if (r.outcome == JumpResult::Outcome::Stopped)
            if (const auto why = stops_.take()) stopText_ = stopText(*why, stops_.conditions());
        holdIfStopped(wallMs);
        static constexpr const char* kOutcomes[] = {"arrived", "stopped", "not-found", "already-past", "stalled"};
        JsonWriter o;
        o.beginObject().member("outcome", kOutcomes[static_cast<int>(r.outcome)]).member("game", r.game);
        o.member("message", r.message).member("stop", stopText_).endObject();
        return o.take();
    }
    static std::string fraction(const rules::Fraction& f) {
        if (f.num == 0) return "—";
        return std::to_string(f.num) + "/" + std::to_string(f.den) + " (" + oneIn(f) + ")";
    }
    void flushPending() { trace_.flush(session_.ticksRun()); }

    Session session_;
    Window& window_ = session_.window();
    Machine& machine_ = session_.machine();
    RealtimeClock clock_;
    RecordingPerformer performer_;
    DataLampModel lamp_{window_};
    JsonList dayGames_;
    DayBook days_{window_, session_.seed(),
                  [] {
                      return std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                          .count();
                  },
                  [this](const GameRecord& g, const DayBook& b) {
                      dayGames_.next().beginObject().key("day").value(dayJson(b));
                      dayGames_.next().key("game").value(gameJson(g)).endObject();
                  }};
    News news_;
    GentleView shown_{machine_};
    WidgetJson widgets_{window_, shown_};
    TraceLog trace_;
    StopWhen stops_{window_};
    KindTally tally_;
    Jumper jumper_{session_};
    std::string stopText_;
};

}  // namespace kd::web

namespace kd::web {
// Every kind of the collection: its name, caption and the games per event
// in normal and in probability-change mode (null where it cannot happen).
std::string kindChances() {
    JsonWriter o;
    o.beginArray();
    for (const GameKindRow& r : kGameKinds) {
        o.beginObject().member("name", r.name).member("caption", kindCaption(r.kind));
        for (bool pc : {false, true}) {
            o.key(pc ? "pc" : "normal");
            if (const auto c = kindChance(r.kind, pc))
                o.fixed(c->inverse(), 6);  // as std::to_string has always written them
            else
                o.null();
        }
        o.endObject();
    }
    o.endArray();
    return o.take();
}
}  // namespace kd::web

EMSCRIPTEN_BINDINGS(kd) {
    using kd::web::Game;
    emscripten::class_<Game>("Game")
        .constructor<std::string>()
        .function("setGentle", &Game::setGentle)
        .function("titleFlashing", &Game::titleFlashing)
        .function("takeNews", &Game::takeNews)
        .function("clickStart", &Game::clickStart)
        .function("startEnabled", &Game::startEnabled)
        .function("now", &Game::now)
        .function("runUntil", &Game::runUntil)
        .function("anchor", &Game::anchor)
        .function("setSpeed", &Game::setSpeed)
        .function("setPaused", &Game::setPaused)
        .function("paused", &Game::paused)
        .function("virtualAt", &Game::virtualAt)
        .function("wakeAt", &Game::wakeAt)
        .function("wallUntilNext", &Game::wallUntilNext)
        .function("holds", &Game::holds)
        .function("setSoundLength", &Game::setSoundLength)
        .function("audible", &Game::audible)
        .function("traceGames", &Game::traceGames)
        .function("setTracing", &Game::setTracing)
        .function("takeTrace", &Game::takeTrace)
        .function("version", &Game::version)
        .function("pictures", &Game::pictures)
        .function("widgets", &Game::widgets)
        .function("takeChanges", &Game::takeChanges)
        .function("takeCues", &Game::takeCues)
        .function("takeLampChanged", &Game::takeLampChanged)
        .function("takeDayGames", &Game::takeDayGames)
        .function("lamp", &Game::lamp)
        .function("jumpToGame", &Game::jumpToGame)
        .function("jumpToNext", &Game::jumpToNext)
        .function("gamesStarted", &Game::gamesStarted)
        .function("setStops", &Game::setStops)
        .function("stops", &Game::stops)
        .function("takeStop", &Game::takeStop)
        .function("gallery", &Game::gallery)
        .function("seen", &Game::seen);
    emscripten::function("readSeed", &kd::web::readSeed);
    emscripten::function("kindChances", &kd::web::kindChances);
    emscripten::function("fasterThan", &kd::RealtimeClock::fasterThan);
    emscripten::function("slowerThan", &kd::RealtimeClock::slowerThan);
    emscripten::constant("fadeMs", double(kd::kCloseFadeMs));
    emscripten::constant("clientWidth", kd::kClientWidth);
    emscripten::constant("clientHeight", kd::kClientHeight);
    emscripten::constant("twipsPerPixel", kd::kTwipsPerPixel);
}
