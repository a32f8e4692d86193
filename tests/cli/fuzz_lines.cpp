// Command lines for the fuzz test, from the option table itself: every
// option with values in bounds, at and past its bounds, odd characters,
// repeats, the --opt=value spelling, missing values, unknown words, in any
// order. Seeded: the same seed gives the same lines.
//
// Output: the documented exit statuses on the first line (space-separated),
// then each command line as its words separated by \x1f and ended by \x1e.
// Work is kept small: a number of games or runs that is accepted is small,
// so that every line that runs ends within seconds.
// Usage: fuzz_lines SEED COUNT
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "stats/game_kinds.h"

namespace {

using Pool = std::vector<std::string>;

// Values by the kind of value the table names.
const std::map<std::string, Pool>& pools() {
    static const Pool odd = {"", "-", "--", "5\n6", "a\x1b[31mred", "\xc2\x9b" "1m", "\xff", " 5", "+5", "1e3", "0x10", "ten",
                             "4.0"};
    static const Pool files = {"out.txt", "out.csv", "keep.csv", "keep.png", "dir", "dir/", "missing/x.csv",
                               "/dev/full", "/dev/null", "-", "sub/../out.csv", "x\ny.csv", "x\x1b[2Jy.csv",
                               "loop", "link.csv", ".hidden", "/proc/x.csv"};
    static std::map<std::string, Pool> p;
    if (!p.empty()) return p;
    auto with = [&](Pool v) {
        v.insert(v.end(), odd.begin(), odd.end());
        return v;
    };
    // Counts of work: small when accepted, and the bounds just past.
    p["N"] = with({"1", "3", "40", "007", "-0", "0", "-1", "9223372036854775808", "99999999999999999999"});
    p["R"] = with({"1", "2", "5", "0", "-1", "9223372036854775808", "1000000000000"});
    p["J"] = with({"1", "2", "1024", "1025", "0", "-0", "4294967297"});
    p["S"] = with({"0", "1", "7", "-0", "000000000000000000000007", "18446744073709551615", "18446744073709551616",
                   "-1"});
    p["X"] = with({"1", "2", "4", "8", "3", "16", "0"});
    p["A-B"] = with({"1-1", "2-3", "3-2", "0-1", "1-1000001", "1--2", "a-b", "-1-2", "1-"});
    p["K"] = with({"1", "2", "0", "-1", "9223372036854775807"});
    p["MS"] = with({"0", "60000", "60001", "-0", "-1", "250"});
    p["30|60"] = with({"30", "60", "24", "060"});
    p["1|2"] = with({"1", "2", "3", "01"});
    p["FILE"] = with(files);
    p["FILE.png"] = with({"p.png", "keep.png", "P.PNG", "dir", "/dev/full", "-", "x\ny.png"});
    Pool kinds;
    std::stringstream list(kd::gameKindList());
    for (std::string k; std::getline(list, k, ',');) {
        while (!k.empty() && k.front() == ' ') k.erase(0, 1);
        kinds.push_back(k);
    }
    kinds.push_back("nope");
    p["KIND"] = with(kinds);
    return p;
}

struct Option {
    std::string name, value;  // value: "" for a switch
};

std::vector<Option> optionTable() {
    std::vector<Option> out;
    for (const kd::HelpRow& r : kd::help().options) {
        const std::string& t = r.term;
        const std::string name = t.substr(0, t.find_first_of(", "));
        const std::size_t space = t.rfind(' ');
        const bool switchOnly = space == std::string::npos || t.compare(space + 1, 1, "-") == 0;
        out.push_back({name, switchOnly ? "" : t.substr(space + 1)});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fuzz_lines SEED COUNT\n";
        return 2;
    }
    std::mt19937_64 rng(std::stoull(argv[1]));
    const int count = std::stoi(argv[2]);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };

    for (const kd::HelpRow& e : kd::help().exits) {
        std::stringstream codes(e.term);
        for (std::string c; std::getline(codes, c, ',');) std::cout << c << ' ';
    }
    std::cout << '\n';

    const std::vector<Option> table = optionTable();
    const Option* simulate = nullptr;
    for (const Option& o : table)
        if (o.name == "--simulate") simulate = &o;
    // Well-formed lines: a mode and options that go with it, with values
    // the parser accepts, so that the outputs, the runs and their failures
    // are reached (the files are the interesting part).
    static const Pool goodSeeds = {"0", "7", "-0", "000000000000000000000007", "18446744073709551615"};
    static const Pool goodFiles = {"out.txt", "out.csv", "keep.csv", "dir", "missing/x.csv", "/dev/full", "/dev/null",
                                   "sub/../out.csv", "x\ny.csv", "x\x1b[2Jy.csv", "loop", "link.csv", "/proc/x.csv",
                                   "/dev/stdout", "keep.png", "p.png"};
    auto wellFormed = [&]() {
        std::vector<std::string> w;
        const int kind = static_cast<int>(pick(3));
        if (kind == 0) w = {"--simulate", pick(2) ? "3" : "40"};
        if (kind == 1) w = {"--simulate", "20", "--runs", pick(2) ? "3" : "1", "--jobs", pick(2) ? "2" : "1024"};
        if (kind == 2) w = {"--exact", pick(2) ? "5" : "30"};
        if (kind != 2 && chance(60)) w.insert(w.end(), {"--seed", goodSeeds[pick(goodSeeds.size())]});
        if (chance(40)) w.push_back("--json");
        for (const char* out : {"--trace", "--csv", "--plot"}) {
            if ((kind != 0 && std::string(out) == "--trace") || !chance(45)) continue;
            const std::string f = goodFiles[pick(goodFiles.size())];
            if (chance(50))
                w.insert(w.end(), {out, f});
            else
                w.push_back(std::string(out) + "=" + f);
        }
        return w;
    };
    for (int line = 0; line < count; ++line) {
        std::vector<std::string> words;
        if (chance(45)) {
            words = wellFormed();
            for (std::size_t i = 0; i < words.size(); ++i) std::cout << (i ? "\x1f" : "") << words[i];
            std::cout << '\x1e';
            continue;
        }
        auto add = [&](const Option& o) {
            if (o.value.empty()) {
                words.push_back(chance(5) ? o.name + "=1" : o.name);
                return;
            }
            const auto it = pools().find(o.value);
            const Pool& pool = it != pools().end() ? it->second : pools().at("FILE");
            const std::string v = pool[pick(pool.size())];
            const int how = static_cast<int>(pick(10));
            if (how < 6) {
                words.push_back(o.name);
                words.push_back(v);
            } else if (how < 9) {
                words.push_back(o.name + "=" + v);
            } else {
                words.push_back(o.name);  // the value forgotten
            }
        };
        // Most lines pick a mode, so that the checks behind the parser are reached.
        const int mode = static_cast<int>(pick(10));
        if (mode < 5 && simulate) add(*simulate);
        if (mode == 5) words.insert(words.end(), {"--exact", pick(2) ? "30" : "5"});
        if (mode == 6) words.insert(words.end(), {"--simulate", "20", "--runs", pick(2) ? "3" : "1"});
        if (mode == 7) words.insert(words.end(), {"--record", pick(2) ? "c.mp4" : "c.webm", "--seed", "1"});
        const int more = static_cast<int>(pick(5));
        for (int k = 0; k < more; ++k) {
            if (chance(6)) {
                static const Pool unknown = {"--fast", "-x", "-", "--", "", "--seed5", "--=5", "simulate"};
                words.push_back(unknown[pick(unknown.size())]);
                continue;
            }
            add(table[pick(table.size())]);
        }
        // A shuffle now and then: order must not matter to what is refused.
        if (chance(30))
            for (std::size_t i = words.size(); i > 1; --i) std::swap(words[i - 1], words[pick(i)]);
        for (std::size_t i = 0; i < words.size(); ++i) std::cout << (i ? "\x1f" : "") << words[i];
        std::cout << '\x1e';
    }
    return 0;
}
