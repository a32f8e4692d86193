// Writes the project's homepage from its template, filling in the odds and
// the window's own texts from the code, so the page never drifts from the
// machine.  make_homepage TEMPLATE OUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/rules.h"
#include "model/model.h"

namespace {

namespace rules = kd::rules;

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

std::string html(std::string_view s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
    }
    return o;
}

std::string fraction(const rules::Fraction& f) { return std::to_string(f.num) + "/" + std::to_string(f.den); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_homepage TEMPLATE OUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string page = buf.str();
    if (!in || page.empty()) {
        std::cerr << "make_homepage: cannot read " << argv[1] << '\n';
        return 1;
    }
    const kd::Window w;
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"@PRINTED_NORMAL@", fixed(rules::kPrintedNormalOdds, 2)},
        {"@PRINTED_PC@", fixed(rules::kPrintedPcOdds, 2)},
        {"@TRUE_NORMAL@", fixed(rules::kHitNormal.inverse(), 2)},
        {"@TRUE_PC@", fixed(rules::kHitPc.inverse(), 2)},
        {"@TRUE_NORMAL_FRACTION@", fraction(rules::kHitNormal)},
        {"@TRUE_PC_FRACTION@", fraction(rules::kHitPc)},
        {"@REACH_NORMAL@", fraction(rules::kReachNormal)},
        {"@REACH_PC@", fraction(rules::kReachPc)},
        {"@PC_SHARE_FRACTION@", fraction(rules::kJackpotToPc)},
        {"@PC_SHARE_PERCENT@", fixed(100 * rules::kJackpotToPc.value(), 1)},
        {"@GAME_COST@", std::to_string(rules::kGameCost)},
        {"@JACKPOT_POINTS@", std::to_string(rules::kJackpotPoints)},
        {"@SPEC_ODDS@", html(w.Siyou[0].text)},
        {"@SPEC_SHARE@", html(w.Siyou[1].text)},
        {"@SPEC_POINTS@", html(w.Siyou[2].text)},
        {"@TITLE@", html(w.Tai[0].text + w.Tai[1].text + w.Tai[2].text)},
        {"@NOTICE_GROUP@", html(w.Tai[3].text)},
        {"@NOTICE_SPEAR@", html(w.Tai[4].text)},
        {"@FEATURES@", html(w.Tai[6].text)},
        {"@START@", html(w.Start.caption)},
        {"@HOMEPAGE@", html(w.Command1.caption)},
        {"@OYOMI@", html(w.oyomi.text)},
    };
    for (const auto& [key, value] : fields)
        for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + value.size()))
            page.replace(at, key.size(), value);
    if (const auto at = page.find('@'); at != std::string::npos && page.find('@', at + 1) != std::string::npos) {
        // A token left over is a typo in the template.
        const auto end = page.find('@', at + 1);
        const std::string token = page.substr(at, end - at + 1);
        if (token.find(' ') == std::string::npos && token.size() < 40) {
            std::cerr << "make_homepage: unknown field " << token << '\n';
            return 1;
        }
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    return out ? 0 : 1;
}
