#include "app/options.h"

#include <charconv>

namespace kd {

namespace {

template <class T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

const char* usage() {
    return "usage: kd [--seed S] [--speed 1|2|4|8] [--mute] [--simulate N [--json] [--trace FILE] [--csv FILE] "
           "[--plot FILE.png]]";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult res;
    Options& o = res.options;
    auto fail = [&](std::string msg) {
        res.error = std::move(msg);
        return res;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--simulate") {
            std::int64_t n = 0;
            if (!value(v)) return fail("--simulate needs a number of games");
            if (!parseNumber(v, n)) return fail("--simulate: '" + v + "' is not a number");
            if (n < 1) return fail("--simulate: the number of games must be at least 1");
            o.simulate = n;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!value(v)) return fail("--seed needs a number");
            if (!parseNumber(v, s)) return fail("--seed: '" + v + "' is not a non-negative number");
            o.seed = s;
        } else if (a == "--speed") {
            if (!value(v)) return fail("--speed needs 1, 2, 4 or 8");
            if (v != "1" && v != "2" && v != "4" && v != "8") return fail("--speed: '" + v + "' is not 1, 2, 4 or 8");
            o.speed = v[0] - '0';
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--trace" || a == "--csv" || a == "--plot") {
            if (!value(v) || v.empty()) return fail(a + " needs a file name");
            (a == "--trace" ? o.trace : a == "--csv" ? o.csv : o.plot) = v;
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    if (!o.simulate && (o.json || o.trace || o.csv || o.plot))
        return fail("--json, --trace, --csv and --plot go with --simulate");
    // The headless run has no clock to pace and no sound.
    if (o.simulate && (o.speed != 1 || o.mute)) return fail("--speed and --mute go with the window, not --simulate");
    return res;
}

}  // namespace kd
