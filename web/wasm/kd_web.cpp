// The machine for the web page, through embind: a Session (the core) runs
// every tick at its exact time, reads the seed with the core's one parser,
// maps the page's wall clock to virtual time (speed, pause, lateness), decides
// the sound (the voices) and what the title shows when the user asks for
// gentle flashing. The page paints the widgets, and performs the starts and
// fades it reads back. Everything crosses as numbers, strings and JSON text.
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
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

#include "machine/gentle.h"
#include "sim/run.h"
#include "sim/seed.h"
#include "sim/session.h"
#include "machine/rules.h"
#include "stats/data_lamp_model.h"

namespace kd::web {

namespace {

void jsonString(std::ostream& o, std::string_view s) {
    o << '"';
    for (char c : s) {
        if (c == '"' || c == '\\')
            o << '\\' << c;
        else if (static_cast<unsigned char>(c) < 0x20)
            o << "\\u" << std::hex << std::setw(4) << std::setfill('0') << int(c) << std::dec << std::setfill(' ');
        else
            o << c;
    }
    o << '"';
}

void jsonRect(std::ostream& o, const Rect& r) {
    o << '[' << r.left << ',' << r.top << ',' << r.width << ',' << r.height << ']';
}

void jsonFont(std::ostream& o, const Font& f) {
    o << "{\"face\":";
    jsonString(o, f.face);
    o << ",\"points\":" << f.points << ",\"bold\":" << f.bold << ",\"italic\":" << f.italic
      << ",\"underline\":" << f.underline << '}';
}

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
        std::ostringstream o;
        if (!pending_.empty()) o << ',';
        o << "{\"op\":\"" << op << "\",\"file\":";
        jsonString(o, file);
        o << ",\"ms\":" << ms << '}';
        pending_ += o.str();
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
        for (const Picture* p : window_.pictures()) pictureIds_.push_back(p);
    }

    void clickStart() { machine_.clickStart(); }
    bool startEnabled() const { return window_.Start.enabled; }

    double now() const { return double(machine_.now()); }
    // Exact run to t, as the headless simulator does.
    void runUntil(double t) {
        machine_.timers().runUntil(Millis(t), [this](Stage s) { tick(s); });
        flushPending();
    }

    // ---- the real-time clock (wall ms of the page) ----
    // Virtual now happens at `wallMs`: the Start click, or a run made from
    // outside (tests).
    void anchor(double wallMs) { clock_.anchor(wallNs(wallMs), machine_.now()); }
    void setSpeed(double factor, double wallMs) { clock_.setSpeed(factor, wallNs(wallMs)); }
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
        const auto e = machine_.timers().next();
        const auto due = e ? std::optional<Millis>(e->due) : std::nullopt;
        const Millis to = clock_.wake(wallNs(wallMs), due, machine_.now());
        if (!due || *due > to) return false;
        runUntil(double(to));
        return true;
    }
    // Wall ms from `wallMs` until the next tick is due (0: due now); -1 when
    // nothing is due or the clock is paused.
    double wallUntilNext(double wallMs) const {
        const auto e = machine_.timers().next();
        const auto ns = e ? clock_.wallUntil(e->due, wallNs(wallMs)) : std::nullopt;
        return ns ? double(*ns) / 1e6 : -1;
    }
    // Times the clock was held, frames too late to catch up.
    double holds() const { return double(clock_.holds()); }

    // The trace of `kd --simulate N --trace`: started here, N games flat out.
    std::string traceGames(double games) {
        std::ostringstream trace;
        if (window_.Start.enabled) machine_.clickStart();
        const RunStats st = runGames(machine_, std::int64_t(games),
                                     [&](Stage s) { trace << machine_.now() << ' ' << name(s) << '\n'; });
        if (st.stalled) trace << "stalled\n";
        return trace.str();
    }
    // Lines "ms stage" of every tick run since tracing began (idle poll
    // checks left out, as in the headless trace).
    void setTracing(bool on) { tracing_ = on; }
    std::string takeTrace() { return std::exchange(trace_, {}); }

    // ---- the window model ----
    // Counts every change of what the window shows. Gentle on the eyes, the
    // title's colours as shown turn lit when its all-flash starts and back
    // when it stops, with no change to the labels themselves: that turn
    // counts too, and the title goes out with the next changes.
    double version() {
        const bool held = gentle_ && kd::titleFlashing(machine_);
        if (held != titleHeld_) {
            titleHeld_ = held;
            ++titleTurns_;
            titleChanged_ = true;
        }
        return double(window_.version() + titleTurns_);
    }
    std::string pictures() const {
        std::ostringstream o;
        o << '[';
        for (std::size_t i = 0; i < pictureIds_.size(); ++i) {
            const Picture* p = pictureIds_[i];
            if (i) o << ',';
            o << "{\"file\":";
            jsonString(o, p ? p->resource.substr(p->resource.rfind('/') + 1) : "");
            o << ",\"w\":" << (p ? p->width : 0) << ",\"h\":" << (p ? p->height : 0) << '}';
        }
        o << ']';
        return o.str();
    }
    // Every widget, back to front, with the background first and the buttons
    // last; pictures as indices into pictures().
    std::string widgets() const {
        std::ostringstream o;
        o << "{\"background\":" << pictureId(window_.background) << ",\"stack\":[";
        const auto& stack = window_.stacking();
        bool first = true;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!first) o << ',';
            first = false;
            writeWidget(o, *it);
        }
        o << "],\"buttons\":";
        writeButtons(o);
        o << '}';
        return o.str();
    }
    // Areas changed since the last call, twips, as [[l,t,w,h],...].
    std::string takeDirty() {
        std::ostringstream o;
        writeRects(o, window_.takeDirty());
        return o.str();
    }
    // What changed since the last call: the areas (as takeDirty), the
    // background, the buttons, and only the widgets that reach into an area,
    // as [index into widgets()' stack, widget]. A widget changes only with an
    // area over its new place (a hidden one's change comes when it is shown),
    // so the page keeps its copy of widgets() up to date from these alone,
    // without the whole stack on every step. The whole window as an area (too
    // many changes to list, or a new background) sends every widget: one
    // moved off the window, as the mini-characters go back to their start,
    // reaches no part of it.
    std::string takeChanges() {
        std::vector<Rect> dirty = window_.takeDirty();
        if (std::exchange(titleChanged_, false))
            for (const Label& l : window_.Tai) dirty.push_back(l.r);
        const bool everything = std::any_of(dirty.begin(), dirty.end(), [](const Rect& d) {
            return d.left <= 0 && d.top <= 0 && d.right() >= kClientWidth && d.bottom() >= kClientHeight;
        });
        std::ostringstream o;
        o << "{\"dirty\":";
        writeRects(o, dirty);
        o << ",\"background\":" << pictureId(window_.background) << ",\"stack\":[";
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
            if (!first) o << ',';
            first = false;
            o << '[' << index << ',';
            writeWidget(o, *it);
            o << ']';
        }
        o << "],\"buttons\":";
        writeButtons(o);
        o << '}';
        return o.str();
    }

    // Gentle on the eyes: the title's all-flash holds lit in widgets().
    void setGentle(bool on) { gentle_ = on; }
    bool titleFlashing() const { return kd::titleFlashing(machine_); }
    // What happened since the last call, as keys (see News).
    std::string takeNews() { return news_.take(); }

    // ---- sound ----
    // The starts and fades decided since the last call, as
    // [{op: "start"|"fade", file, ms}].
    std::string takeCues() { return performer_.take(); }
    // A file's length once decoded; 0 for one that cannot sound.
    void setSoundLength(const std::string& file, double ms) { performer_.setLength(file, std::int64_t(ms)); }
    // Sped-up sound is noise: heard only up to kFastestAudibleSpeed.
    bool audible() const { return clock_.speed() <= kFastestAudibleSpeed; }

    // ---- the data lamp ----
    bool takeLampChanged() { return lamp_.takeChanged(); }
    std::string lamp() const {
        const LampFigures& f = lamp_.figures();
        std::ostringstream o;
        o << "{\"currentSpins\":" << f.currentSpins << ",\"totalSpins\":" << f.totalSpins
          << ",\"pcHits\":" << f.pcHits << ",\"ordinaryHits\":" << f.ordinaryHits
          << ",\"relotteries\":" << f.relotteries << ",\"points\":" << f.points << ",\"pcMode\":" << f.pcMode
          << ",\"longestDrought\":" << f.longestDrought << ",\"printedNormal\":" << rules::kPrintedNormalOdds
          << ",\"printedPc\":" << rules::kPrintedPcOdds << ",\"trueNormal\":" << rules::kHitNormal.inverse()
          << ",\"truePc\":" << rules::kHitPc.inverse();
        for (bool pc : {false, true}) {
            o << (pc ? ",\"observedPc\":" : ",\"observedNormal\":");
            if (const auto odds = lamp_.observedOdds(pc))
                o << *odds;
            else
                o << "null";
        }
        // The luck meter: shares of days as long below the day's points and
        // below its longest drought; null before the first game ends.
        if (const std::optional<Luck> luck = lamp_.luck())
            o << ",\"luck\":{\"pointsBetterThan\":" << luck->pointsBetterThan
              << ",\"droughtLongerThan\":" << luck->droughtLongerThan << '}';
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
    void writeWidget(std::ostream& o, const WidgetRef& w) const {
        if (const auto* box = std::get_if<const PictureBox*>(&w)) {
            const PictureBox& b = **box;
            o << "{\"kind\":\"picture\",\"name\":";
            jsonString(o, b.name);
            o << ",\"r\":";
            jsonRect(o, b.r);
            o << ",\"visible\":" << b.visible << ",\"picture\":" << pictureId(b.picture)
              << ",\"border\":" << b.border << '}';
        } else if (const auto* label = std::get_if<const Label*>(&w)) {
            const Label& l = **label;
            Color color = l.color;
            if (&l >= window_.Tai.data() && &l < window_.Tai.data() + window_.Tai.size())
                color = shownTitleColor(machine_, std::size_t(&l - window_.Tai.data()), gentle_);
            o << "{\"kind\":\"label\",\"name\":";
            jsonString(o, l.name);
            o << ",\"r\":";
            jsonRect(o, l.r);
            o << ",\"visible\":" << l.visible << ",\"text\":";
            jsonString(o, l.text);
            o << ",\"font\":";
            jsonFont(o, l.font);
            o << ",\"color\":" << color << ",\"autoSize\":" << l.autoSize << ",\"opaque\":" << l.opaque
              << ",\"back\":" << l.back << '}';
        } else if (const auto* disc = std::get_if<const Disc*>(&w)) {
            const Disc& d = **disc;
            o << "{\"kind\":\"disc\",\"name\":";
            jsonString(o, d.name);
            o << ",\"r\":";
            jsonRect(o, d.r);
            o << ",\"visible\":" << d.visible << ",\"fill\":" << d.fill << '}';
        }
    }
    void writeButtons(std::ostream& o) const {
        o << '[';
        bool first = true;
        for (const Button* b : {&window_.Start, &window_.End, &window_.Command1}) {
            if (!first) o << ',';
            first = false;
            o << "{\"name\":";
            jsonString(o, b->name);
            o << ",\"r\":";
            jsonRect(o, b->r);
            o << ",\"caption\":";
            jsonString(o, b->caption);
            o << ",\"font\":";
            jsonFont(o, b->font);
            o << ",\"enabled\":" << b->enabled << '}';
        }
        o << ']';
    }
    static void writeRects(std::ostream& o, const std::vector<Rect>& rects) {
        o << '[';
        bool first = true;
        for (const Rect& r : rects) {
            if (!first) o << ',';
            first = false;
            jsonRect(o, r);
        }
        o << ']';
    }
    // Runs a stage and feeds the data lamp; the trace takes a tick once the
    // scheduler has counted it (an idle poll check is not counted).
    void tick(Stage s) {
        flushPending();
        const std::uint64_t before = machine_.timers().ticks();
        machine_(s);
        if (tracing_) pending_ = Pending{machine_.now(), s, before};
    }
    void flushPending() {
        if (pending_ && machine_.timers().ticks() != pending_->ticksBefore)
            trace_ += std::to_string(pending_->at) + ' ' + std::string(name(pending_->stage)) + '\n';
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
    News news_;
    bool gentle_ = false;
    bool titleHeld_ = false;     // the title shown lit for gentle's sake
    bool titleChanged_ = false;  // ... turned since the last changes went out
    std::uint64_t titleTurns_ = 0;
    std::vector<const Picture*> pictureIds_;
    bool tracing_ = false;
    std::string trace_;
    std::optional<Pending> pending_;
};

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
        .function("takeDirty", &Game::takeDirty)
        .function("takeChanges", &Game::takeChanges)
        .function("takeCues", &Game::takeCues)
        .function("takeLampChanged", &Game::takeLampChanged)
        .function("lamp", &Game::lamp);
    emscripten::function("readSeed", &kd::web::readSeed);
    emscripten::function("fasterThan", &kd::RealtimeClock::fasterThan);
    emscripten::function("slowerThan", &kd::RealtimeClock::slowerThan);
    emscripten::constant("fadeMs", double(kd::kCloseFadeMs));
    emscripten::constant("clientWidth", kd::kClientWidth);
    emscripten::constant("clientHeight", kd::kClientHeight);
    emscripten::constant("twipsPerPixel", kd::kTwipsPerPixel);
}
