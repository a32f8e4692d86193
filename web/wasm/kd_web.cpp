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
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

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

namespace kd::web {

namespace {

// JSON text built by appending. The changes go out on every step of the
// page, where a stream's formatting cost more than the step itself.
class Json {
public:
    Json& raw(std::string_view s) {
        s_ += s;
        return *this;
    }
    Json& num(std::int64_t v) {
        char buf[24];
        s_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        return *this;
    }
    Json& num(int v) { return num(std::int64_t(v)); }
    Json& num(std::uint32_t v) { return num(std::int64_t(v)); }
    Json& num(std::size_t v) { return num(std::int64_t(v)); }
    // As a stream writes it by default (%g): 9, 10.5.
    Json& num(double v) {
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%g", v);
        s_.append(buf, std::size_t(std::max(0, n)));
        return *this;
    }
    // Booleans as 0 and 1, as the page has always read them.
    Json& flag(bool v) {
        s_ += v ? '1' : '0';
        return *this;
    }
    Json& str(std::string_view t) {
        s_ += '"';
        for (char c : t) {
            if (c == '"' || c == '\\') {
                s_ += '\\';
                s_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                s_ += buf;
            } else {
                s_ += c;
            }
        }
        s_ += '"';
        return *this;
    }
    Json& rect(const Rect& r) {
        return raw("[").num(r.left).raw(",").num(r.top).raw(",").num(r.width).raw(",").num(r.height).raw("]");
    }
    Json& font(const Font& f) {
        return raw("{\"face\":").str(f.face).raw(",\"points\":").num(f.points).raw(",\"bold\":").flag(f.bold)
            .raw(",\"italic\":").flag(f.italic).raw(",\"underline\":").flag(f.underline).raw("}");
    }
    std::string take() { return std::move(s_); }

private:
    std::string s_;
};

// Performs the voices' decisions by writing them down: the page drains them
// after every run and plays them. The lengths are the page's, as it decodes
// its files.
class RecordingPerformer final : public CuePerformer {
public:
    void start(std::string_view file, std::int64_t at) override { add("start", file, at); }
    void fade(std::string_view file, std::int64_t at) override { add("fade", file, at); }
    std::int64_t lengthMs(std::string_view file) const override {
        const auto it = lengths_.find(file);
        return it == lengths_.end() ? kUnknownLength : it->second;
    }
    void setLength(const std::string& file, std::int64_t ms) { lengths_[file] = ms; }
    std::string take() {
        std::string s = "[" + pending_ + "]";
        pending_.clear();
        return s;
    }

private:
    void add(std::string_view op, std::string_view file, std::int64_t ms) {
        Json o;
        if (!pending_.empty()) o.raw(",");
        o.raw("{\"op\":\"").raw(op).raw("\",\"file\":").str(file).raw(",\"ms\":").num(ms).raw("}");
        pending_ += o.take();
    }
    std::map<std::string, std::int64_t, std::less<>> lengths_;
    std::string pending_;
};

// Wall ms of the page (performance.now(), or a test's clock) as the
// clock's nanoseconds.
std::int64_t wallNs(double wallMs) { return std::int64_t(std::llround(wallMs * 1e6)); }

// What a screen reader is told, as keys the page words in its language:
// the reach, the performance that plays it out, the notices, the jackpot and
// the mode.
class News final : public GameEvents {
public:
    void reachFormed() override { add("reach"); }
    void lotteryDrawn(bool, Performance p) override {
        if (p == Performance::Super || p == Performance::SuperRevival) add("super");
        if (p == Performance::Group || p == Performance::GroupRevival) add("group");
    }
    void noticesArmed(Notice n, bool premiumLamp) override {
        if (n == Notice::Spear) add("spear");
        if (n == Notice::PremiumRing) add("ring");
        if (n == Notice::MiniCharacters) add("mini");
        if (premiumLamp) add("premium");
    }
    void jackpotWon(Jackpot j, bool relottery, std::int64_t) override {
        add(relottery ? "relottery" : j == Jackpot::ProbabilityChange ? "jackpot-pc" : "jackpot");
    }
    void modeChanged(bool pcMode) override { add(pcMode ? "pc-on" : "pc-off"); }
    std::string take() {
        std::string s = "[" + pending_ + "]";
        pending_.clear();
        return s;
    }

private:
    void add(std::string_view key) {
        if (!pending_.empty()) pending_ += ',';
        pending_ += '"';
        pending_ += key;
        pending_ += '"';
    }
    std::string pending_;
};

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
        for (const Picture* p : window_.pictures()) pictureIds_.push_back(p);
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
        Json o;
        o.raw("[");
        bool first = true;
        for (const GameKindRow& r : kGameKinds) {
            const KindChance c = chanceOf(r.kind);
            const Instance i = instanceOf(r.kind);
            if (!first) o.raw(",");
            first = false;
            o.raw("{\"kind\":").str(r.name).raw(",\"ja\":").str(japaneseName(r.kind));
            o.raw(",\"en\":").str(englishName(r.kind));
            o.raw(",\"perNormalGame\":").str(fraction(c.perNormalGame));
            o.raw(",\"perReach\":").str(c.perReach ? fraction(*c.perReach) : "—");
            o.raw(",\"longRun\":").str(fraction(c.longRun));
            o.raw(",\"seed\":").str(std::to_string(i.seed)).raw(",\"game\":").num(i.game);
            o.raw(",\"instance\":").str(toString(i)).raw("}");
        }
        o.raw("]");
        return o.take();
    }
    // Kinds the day has shown so far, as {"kind":count,...}.
    std::string seen() const {
        Json o;
        o.raw("{");
        bool first = true;
        for (const GameKindRow& r : kGameKinds) {
            if (!first) o.raw(",");
            first = false;
            o.str(r.name).raw(":").num(tally_.seen(r.kind));
        }
        o.raw("}");
        return o.take();
    }

    void clickStart() { machine_.clickStart(); }
    bool startEnabled() const { return window_.Start.enabled; }

    double now() const { return double(machine_.now()); }
    // Exact run to t, as the headless simulator does; a stop condition ends
    // it at the tick where its event shows (takeStop() says why).
    void runUntil(double t) {
        while (kd::runNextTick(machine_, Millis(t), [this](Stage s) { traced(s); })) {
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
    void setTracing(bool on) { tracing_ = on; }
    std::string takeTrace() { return std::exchange(trace_, {}); }

    // ---- the window model ----
    // Counts every change of what the window shows. Gentle on the eyes, a
    // light held steady turns held when its flashing starts (or the speed
    // makes it too fast) and back when it stops, with no change to the
    // widgets themselves: that turn counts too, and the held lights go out
    // with the next changes.
    double version() {
        const std::uint32_t held = shown_.holds();
        if (held != heldShown_) {
            heldShown_ = held;
            ++heldTurns_;
            heldChanged_ = true;
        }
        return double(window_.version() + heldTurns_);
    }
    std::string pictures() const {
        Json o;
        o.raw("[");
        for (std::size_t i = 0; i < pictureIds_.size(); ++i) {
            const Picture* p = pictureIds_[i];
            if (i) o.raw(",");
            o.raw("{\"file\":").str(p ? p->resource.substr(p->resource.rfind('/') + 1) : "");
            o.raw(",\"w\":").num(p ? p->width : 0).raw(",\"h\":").num(p ? p->height : 0).raw("}");
        }
        o.raw("]");
        return o.take();
    }
    // Every widget, back to front, with the background first and the buttons
    // last; pictures as indices into pictures().
    std::string widgets() const {
        Json o;
        o.raw("{\"background\":").num(pictureId(window_.background)).raw(",\"stack\":[");
        const auto& stack = window_.stacking();
        bool first = true;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!first) o.raw(",");
            first = false;
            writeWidget(o, *it);
        }
        o.raw("],\"buttons\":");
        writeButtons(o);
        o.raw("}");
        return o.take();
    }
    // What changed since the last call: the areas changed (twips, as
    // [[l,t,w,h],...]), the background, the buttons, and only the widgets
    // that reach into an area, as [index into widgets()' stack, widget]. A
    // widget changes only with an
    // area over its new place (a hidden one's change comes when it is shown),
    // so the page keeps its copy of widgets() up to date from these alone,
    // without the whole stack on every step. The whole window as an area (too
    // many changes to list, or a new background) sends every widget: one
    // moved off the window, as the mini-characters go back to their start,
    // reaches no part of it.
    std::string takeChanges() {
        std::vector<Rect> dirty = window_.takeDirty();
        if (std::exchange(heldChanged_, false))
            for (const Rect& r : shown_.heldAreas()) dirty.push_back(r);
        const bool everything = std::any_of(dirty.begin(), dirty.end(), [](const Rect& d) {
            return d.left <= 0 && d.top <= 0 && d.right() >= kClientWidth && d.bottom() >= kClientHeight;
        });
        Json o;
        o.raw("{\"dirty\":");
        writeRects(o, dirty);
        o.raw(",\"background\":").num(pictureId(window_.background)).raw(",\"stack\":[");
        const auto& stack = window_.stacking();
        bool first = true;
        std::size_t index = 0;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it, ++index) {
            const Rect r = std::visit([](const auto* w) { return w->r; }, *it);
            // Edges that only touch count: a widget of no width still changes.
            const auto reaches = [&r](const Rect& d) {
                return r.left <= d.right() && d.left <= r.right() && r.top <= d.bottom() && d.top <= r.bottom();
            };
            if (!everything && std::none_of(dirty.begin(), dirty.end(), reaches)) continue;
            if (!first) o.raw(",");
            first = false;
            o.raw("[").num(index).raw(",");
            writeWidget(o, *it);
            o.raw("]");
        }
        o.raw("],\"buttons\":");
        writeButtons(o);
        o.raw("}");
        return o.take();
    }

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
        if (dayGames_.empty()) return "[]";
        std::string o = "[";
        for (std::size_t i = 0; i < dayGames_.size(); ++i) o += (i ? "," : "") + dayGames_[i];
        dayGames_.clear();
        return o + "]";
    }
    std::string lamp() const {
        const LampFigures& f = lamp_.figures();
        std::ostringstream o;
        o << "{\"currentSpins\":" << f.currentSpins << ",\"totalSpins\":" << f.totalSpins
          << ",\"pcHits\":" << f.pcHits << ",\"ordinaryHits\":" << f.ordinaryHits
          << ",\"relotteries\":" << f.relotteries << ",\"points\":" << f.points << ",\"pcMode\":" << f.pcMode
          << ",\"longestDrought\":" << f.longestDrought << ",\"currentStreak\":" << f.currentStreak
          << ",\"longestStreak\":" << f.longestStreak << ",\"firstHits\":" << f.firstHits
          << ",\"lastFirstHitSpins\":" << f.lastFirstHitSpins << ",\"printedNormal\":" << rules::kPrintedNormalOdds
          << ",\"printedPc\":" << rules::kPrintedPcOdds << ",\"trueNormal\":" << rules::kHitNormal.inverse()
          << ",\"truePc\":" << rules::kHitPc.inverse();
        for (bool pc : {false, true}) {
            o << (pc ? ",\"observedPc\":" : ",\"observedNormal\":");
            if (const auto odds = lamp_.observedOdds(pc))
                o << *odds;
            else
                o << "null";
        }
        // The luck meter: shares of days as long below and level with the
        // day's points and its longest drought, and the core's two lines
        // (no quotes or backslashes in them); null before the first game ends.
        if (const std::optional<Luck> luck = lamp_.luck()) {
            const LuckLines lines = luckLines(*luck);
            o << ",\"luck\":{\"games\":" << luck->games << ",\"pointsBetterThan\":" << luck->pointsBetterThan
              << ",\"pointsLevelWith\":" << luck->pointsLevelWith << ",\"droughtLongerThan\":" << luck->droughtLongerThan
              << ",\"droughtLevelWith\":" << luck->droughtLevelWith << ",\"points\":\"" << lines.points
              << "\",\"drought\":\"" << lines.drought << "\"}";
        }
        else
            o << ",\"luck\":null";
        o << ",\"history\":[";
        bool first = true;
        for (const LampHit& h : lamp_.history()) {
            if (!first) o << ',';
            first = false;
            o << "{\"game\":" << h.game << ",\"spins\":" << h.spins << ",\"kind\":\"" << toString(h.kind)
              << "\",\"relottery\":" << h.relottery << ",\"performance\":\"" << toString(h.performance)
              << "\",\"pcMode\":" << h.pcMode << '}';
        }
        o << "],\"slump\":[";
        first = true;
        for (const SlumpPoint& p : lamp_.slump()) {
            if (!first) o << ',';
            first = false;
            o << '[' << p.spins << ',' << p.points << ']';
        }
        o << "]}";
        return o.str();
    }

private:
    int pictureId(const Picture* p) const {
        for (std::size_t i = 0; i < pictureIds_.size(); ++i)
            if (pictureIds_[i] == p) return int(i);
        return -1;
    }
    void writeWidget(Json& o, const WidgetRef& w) const {
        if (const auto* box = std::get_if<const PictureBox*>(&w)) {
            const PictureBox& b = **box;
            o.raw("{\"kind\":\"picture\",\"name\":").str(b.name).raw(",\"r\":").rect(b.r);
            o.raw(",\"visible\":").flag(shown_.visible(b)).raw(",\"picture\":").num(pictureId(shown_.picture(b)));
            o.raw(",\"border\":").flag(b.border).raw("}");
        } else if (const auto* label = std::get_if<const Label*>(&w)) {
            const Label& l = **label;
            o.raw("{\"kind\":\"label\",\"name\":").str(l.name).raw(",\"r\":").rect(l.r);
            o.raw(",\"visible\":").flag(shown_.visible(l)).raw(",\"text\":").str(l.text).raw(",\"font\":").font(l.font);
            o.raw(",\"color\":").num(shown_.color(l)).raw(",\"autoSize\":").flag(l.autoSize);
            o.raw(",\"opaque\":").flag(l.opaque).raw(",\"back\":").num(shown_.back(l)).raw("}");
        } else if (const auto* disc = std::get_if<const Disc*>(&w)) {
            const Disc& d = **disc;
            o.raw("{\"kind\":\"disc\",\"name\":").str(d.name).raw(",\"r\":").rect(d.r);
            o.raw(",\"visible\":").flag(d.visible).raw(",\"fill\":").num(shown_.fill(d)).raw("}");
        }
    }
    void writeButtons(Json& o) const {
        o.raw("[");
        bool first = true;
        for (const Button* b : {&window_.Start, &window_.End, &window_.Command1}) {
            if (!first) o.raw(",");
            first = false;
            o.raw("{\"name\":").str(b->name).raw(",\"r\":").rect(b->r).raw(",\"caption\":").str(b->caption);
            o.raw(",\"font\":").font(b->font).raw(",\"enabled\":").flag(b->enabled).raw("}");
        }
        o.raw("]");
    }
    static void writeRects(Json& o, const std::vector<Rect>& rects) {
        o.raw("[");
        bool first = true;
        for (const Rect& r : rects) {
            if (!first) o.raw(",");
            first = false;
            o.rect(r);
        }
        o.raw("]");
    }
    // After a stage's handler: the trace takes the tick once the scheduler
    // has counted it (an idle poll check is not counted).
    void traced(Stage s) {
        flushPending();
        stops_.tick(s);
        if (tracing_) pending_ = Pending{machine_.now(), s, ticksRun(machine_)};
    }
    // A stop holds the clock at its tick, paused; the page shows why.
    void holdIfStopped(double wallMs) {
        if (stopText_.empty()) return;
        clock_.anchor(wallNs(wallMs), machine_.now());
        clock_.setPaused(true, wallNs(wallMs));
    }
    std::function<void(Stage)> jumpTrace() {
        flushPending();
        if (!tracing_) return {};
        return [this](Stage s) { trace_ += std::to_string(machine_.now()) + ' ' + std::string(name(s)) + '\n'; };
    }
    std::string jumped(const JumpResult& r, double wallMs) {
        clock_.anchor(wallNs(wallMs), machine_.now());
        if (r.outcome == JumpResult::Outcome::Stopped)
            if (const auto why = stops_.take()) stopText_ = stopText(*why, stops_.conditions());
        holdIfStopped(wallMs);
        static constexpr const char* kOutcomes[] = {"arrived", "stopped", "not-found", "already-past", "stalled"};
        Json o;
        o.raw("{\"outcome\":").str(kOutcomes[static_cast<int>(r.outcome)]).raw(",\"game\":").num(r.game);
        o.raw(",\"message\":").str(r.message).raw(",\"stop\":").str(stopText_).raw("}");
        return o.take();
    }
    static std::string fraction(const rules::Fraction& f) {
        if (f.num == 0) return "—";
        return std::to_string(f.num) + "/" + std::to_string(f.den) + " (" + oneIn(f) + ")";
    }
    void flushPending() {
        if (pending_ && ticksRun(machine_) != pending_->ticksBefore)
            appendTraceLine(trace_, pending_->at, pending_->stage);
        pending_.reset();
    }

    struct Pending {
        Millis at;
        Stage stage;
        std::uint64_t ticksBefore;
    };
    Session session_;
    Window& window_ = session_.window();
    Machine& machine_ = session_.machine();
    RealtimeClock clock_;
    RecordingPerformer performer_;
    DataLampModel lamp_{window_};
    std::vector<std::string> dayGames_;
    DayBook days_{window_, session_.seed(),
                  [] {
                      return std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                          .count();
                  },
                  [this](const GameRecord& g, const DayBook& b) {
                      dayGames_.push_back("{\"day\":" + dayJson(b) + ",\"game\":" + gameJson(g) + "}");
                  }};
    News news_;
    GentleView shown_{machine_};
    std::uint32_t heldShown_ = 0;  // shown_.holds() when last counted
    bool heldChanged_ = false;     // ... turned since the last changes went out
    std::uint64_t heldTurns_ = 0;
    std::vector<const Picture*> pictureIds_;
    bool tracing_ = false;
    std::string trace_;
    std::optional<Pending> pending_;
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
    std::string o = "[";
    for (std::size_t k = 0; k < kGameKinds.size(); ++k) {
        const GameKind kind = kGameKinds[k].kind;
        auto games = [&](bool pc) {
            const auto c = kindChance(kind, pc);
            return c ? std::to_string(c->inverse()) : std::string("null");
        };
        o += (k ? ",{\"name\":\"" : "{\"name\":\"") + std::string(kGameKinds[k].name) + "\",\"caption\":\"" +
             std::string(kindCaption(kind)) + "\",\"normal\":" + games(false) + ",\"pc\":" + games(true) + "}";
    }
    return o + "]";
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
