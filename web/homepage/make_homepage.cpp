// Writes the project's homepage from its template, filling in the odds and
// the window's own texts from the code, so the page never drifts from the
// machine.  make_homepage TEMPLATE OUT
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/rules.h"
#include "model/model.h"
#include "stats/exact.h"
#include "stats/exact_streak.h"

namespace {

namespace rules = kd::rules;

// Rounds as printf does: fixed(99.96, 1) gives "100.0". snprintf cuts a result longer than 31
// characters instead of writing past buf.
std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Makes text fit for element content. Quotes pass through unchanged, so the result does not belong
// inside a quoted attribute, and text that is already escaped would be escaped twice. Going byte
// by byte does not split UTF-8, whose multi-byte characters hold no byte equal to these three.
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

// Printed as stored, with no reducing to lowest terms.
std::string fraction(const rules::Fraction& f) { return std::to_string(f.num) + "/" + std::to_string(f.den); }

// 12345 as "12,345".
std::string grouped(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v), o;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits still to come, this one included, number a
        // multiple of three: in 12345 that is at i = 2, with three left. The test i > 0 keeps
        // 123456 from opening with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) o += ',';
        o += digits[i];
    }
    // The sign is the typographic minus, not the ASCII hyphen, so -1234 reads "−1,234".
    return (v < 0 ? "−" : "") + o;
}

// The exact law of a day of 1,000, 3,000 and 10,000 games, as an HTML table.
std::string exactTable() {
    constexpr std::int64_t kDays[] = {1000, 3000, 10000};
    std::vector<kd::ExactDay> days;
    // Kept in the order of kDays, so the cells of each row fall under the right heading. A length
    // added there has to be one exactDay gives a result for.
    for (std::int64_t n : kDays) days.push_back(*kd::exactDay(n));
    // Quantile columns of kd::kQuantiles: 5 %, 50 %, 95 %.
    constexpr std::size_t k5 = 1, k50 = 3, k95 = 5;
    // The indices are bare positions in kQuantiles; if that list is reordered the build stops,
    // rather than the page showing figures under the wrong caption.
    static_assert(kd::kQuantiles[k5] == 0.05 && kd::kQuantiles[k50] == 0.50 && kd::kQuantiles[k95] == 0.95);
    std::string t = "<table class=\"exact\">\n    <tr><th></th>";
    for (std::int64_t n : kDays) t += "<th>" + grouped(n) + " games</th>";
    t += "</tr>\n";
    // Calls cell once per day, left to right. The parameter is auto because each caller passes a
    // lambda of its own type.
    auto row = [&](const std::string& caption, auto cell) {
        t += "    <tr><td>" + caption + "</td>";
        for (const kd::ExactDay& d : days) t += "<td>" + cell(d) + "</td>";
        t += "</tr>\n";
    };
    // The law holds shares from 0 to 1, so 0.4567 is shown as "45.7 %".
    row("勝ち · ahead at the end", [](const kd::ExactDay& d) { return fixed(100 * d.ahead, 1) + " %"; });
    row("最終ポイント · final points, mean ± sd", [](const kd::ExactDay& d) {
        const kd::LawFigures f = kd::figuresOf(d.finalPoints);
        return grouped(std::llround(f.mean)) + " ± " + grouped(std::llround(f.sd));
    });
    // Turns a pointer to one of ExactDay's laws into a cell function for row. The inner lambda
    // copies the pointer, since the parameter is gone by the time row calls it.
    auto spread = [&](kd::Law kd::ExactDay::*law) {
        return [=](const kd::ExactDay& d) {
            const kd::LawFigures f = kd::figuresOf(d.*law);
            return grouped(f.q[k50]) + " <small>(" + grouped(f.q[k5]) + " … " + grouped(f.q[k95]) + ")</small>";
        };
    };
    row("最終ポイント · final points, median (5 % … 95 %)", spread(&kd::ExactDay::finalPoints));
    row("最大マイナス · deepest fall, median (5 % … 95 %)", spread(&kd::ExactDay::deepestFall));
    row("最長ハマり · longest drought in games, median (5 % … 95 %)", spread(&kd::ExactDay::longestDrought));
    row("大当たり · jackpots, median (5 % … 95 %)", spread(&kd::ExactDay::jackpots));
    t += "  </table>";
    return t;
}

// Streaks (連チャン) per first hit, and the spins between jackpots.
std::string streakTable() {
    const kd::StreakLaws& s = kd::streakLaws();
    std::string t = "<table class=\"exact\">\n";
    auto row = [&](const std::string& caption, const std::string& value) {
        t += "    <tr><td>" + caption + "</td><td>" + value + "</td></tr>\n";
    };
    auto lawCell = [](const kd::Law& law, int digits) {
        const kd::LawFigures f = kd::figuresOf(law);
        return fixed(f.mean, digits) + " <small>(median " + grouped(f.q[3]) + ", 95 % " + grouped(f.q[5]) + ")</small>";
    };
    // Guards the bare 3 and 5 in lawCell, whose captions "median" and "95 %" are fixed text.
    static_assert(kd::kQuantiles[3] == 0.50 && kd::kQuantiles[5] == 0.95);
    row("継続率 · continuation: a jackpot leads to another", fixed(100 * s.continuation, 2) + " %");
    row("連チャン · jackpots per first hit, mean", lawCell(s.jackpots, 3));
    std::string tail;
    // The groups overlap: a streak of 5 also counts under 2 and 3, so the shares are not meant to
    // add up to 100 %.
    for (std::int64_t k : {2, 3, 5, 10})
        tail += (tail.empty() ? "" : " · ") + std::to_string(k) + ": " + fixed(100 * kd::streakAtLeast(k), 2) + " %";
    row("連チャン · a streak of at least", tail);
    row("獲得ポイント · points paid per streak, mean", lawCell(s.points, 1));
    row("確変中の回転数 · probability-change games per streak, mean", lawCell(s.pcGames, 2));
    row("初当たりまで · spins from Start to the first jackpot, mean", lawCell(s.firstSpins, 2));
    row("大当たり間 · spins between jackpots, mean", lawCell(s.between, 2));
    // The caption below spells out the same 3,000, so the two change together.
    const kd::Law firstHits = *kd::firstHitsLaw(3000);
    row("初当たり · first hits in a day of 3,000 games, mean", lawCell(firstHits, 1));
    t += "  </table>";
    return t;
}

// Quit rules on a day of at most 10,000 games: the chance of each end, the
// games and the points expected.
std::string quitTable() {
    // The column heading "10,000 games played" is written out by hand and has to follow this
    // value.
    constexpr std::int64_t kCap = 10000;
    // Each rule is {win, loss} in points. The last has no loss limit, so its label is just
    // "+10,000", while {5000, 2000} reads "+5,000, −2,000".
    const kd::QuitRule rules[] = {{1000, 1000}, {3000, 3000}, {5000, 2000}, {5000, 5000}, {10000, std::nullopt}};
    std::string t = "<table class=\"exact\">\n    <tr><th>quit at</th><th>+X reached</th><th>−Y reached</th>"
                    "<th>10,000 games played</th><th>games, mean</th><th>points at the end, mean</th></tr>\n";
    for (const kd::QuitRule& r : rules) {
        const kd::QuitDay d = *kd::quitDay(kCap, r);
        std::string at = r.win ? "+" + grouped(*r.win) : "";
        if (r.loss) at += (at.empty() ? "" : ", ") + std::string("−") + grouped(*r.loss);
        t += "    <tr><td>" + at + "</td><td>" + (r.win ? fixed(100 * d.win, 1) + " %" : std::string("–")) + "</td><td>" + fixed(100 * d.loss, 1) +
             " %</td><td>" + fixed(100 * d.atCap, 1) + " %</td><td>" + grouped(std::llround(d.games)) + "</td><td>" +
             grouped(std::llround(d.points)) + "</td></tr>\n";
    }
    t += "  </table>";
    return t;
}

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
    // A file that did not open shows in the stream's state; an empty one shows only in the text,
    // as reading through rdbuf leaves that state alone.
    if (!in || page.empty()) {
        std::cerr << "make_homepage: cannot read " << argv[1] << '\n';
        return 1;
    }
    const kd::Window w;
    // The closing @ is part of each key, so @TRUE_NORMAL@ does not match the start of
    // @TRUE_NORMAL_FRACTION@.
    std::vector<std::pair<std::string, std::string>> fields = {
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
    // Worked out only for a page that shows it: 10,000 games take a second.
    if (page.find("@EXACT_TABLE@") != std::string::npos) fields.push_back({"@EXACT_TABLE@", exactTable()});
    if (page.find("@STREAK_TABLE@") != std::string::npos) fields.push_back({"@STREAK_TABLE@", streakTable()});
    if (page.find("@QUIT_TABLE@") != std::string::npos) fields.push_back({"@QUIT_TABLE@", quitTable()});
    // The search resumes after the inserted value, so a value holding its own key could not loop
    // forever. A field the template does not use is passed over.
    for (const auto& [key, value] : fields)
        for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + value.size()))
            page.replace(at, key.size(), value);
    if (const auto at = page.find('@'); at != std::string::npos && page.find('@', at + 1) != std::string::npos) {
        // A token left over is a typo in the template.
        const auto end = page.find('@', at + 1);
        const std::string token = page.substr(at, end - at + 1);
        // Two @ signs in ordinary text also form a pair; a space or a length of 40 bytes or more
        // marks it as such, and the page is accepted.
        if (token.find(' ') == std::string::npos && token.size() < 40) {
            std::cerr << "make_homepage: unknown field " << token << '\n';
            return 1;
        }
    }
    // Opened only after the checks above, because trunc empties the file at once: a template with
    // an unknown field leaves the earlier page in place.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    return out ? 0 : 1;
}
