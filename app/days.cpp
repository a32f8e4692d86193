/*
 * Answers --days and --forget from the record of days in a store. days() opens the store and takes
 * one of two ways: forgetting asks on `err`, reads the answer from `in` and clears the store;
 * printing reads the summaries into one vector that the CSV, JSON and text writers share. The
 * writers go back to the store only for what a summary lacks: the kinds seen and, in JSON, each
 * day's jackpots. The CSV file is finished before the report goes to `out`, and the outputs are
 * committed last.
 */
#include "app/days.h"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/options.h"
#include "app/report_outputs.h"
#include "days/kind_chance.h"
#include "days/store.h"

namespace kd {

namespace {

std::string jsonString(std::string_view s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        // Without the cast a UTF-8 byte such as 0xE5 is negative where char is signed, and would
        // be taken for a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
            // The escape needs 7 bytes: backslash, u, four digits and the terminating zero.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
            continue;
        }
        r += c;
    }
    return r + '"';
}

// `store` may be null only if `days` is empty, because the loop asks it for jackpots without a
// test. days() keeps this rule by passing an empty vector when there is no store.
void printJson(std::ostream& out, DayStore* store, const std::vector<DaySummary>& days, const std::string& path) {
    out << "{\"file\":" << jsonString(path) << ",\"days\":[";
    for (std::size_t n = 0; n < days.size(); ++n) {
        const DaySummary& d = days[n];
        out << (n ? "," : "") << "{\"id\":" << d.id << ",\"started_ms\":" << d.startedMs << ",\"last_ms\":" << d.lastMs
            << ",\"ended\":" << (d.ended ? "true" : "false") << ",\"seed\":" << d.seed << ",\"games\":" << d.games;
        // Names and values are matched by index alone: kBoardKeys[i] labels board[i].
        for (std::size_t i = 0; i < kBoardKeys.size(); ++i) out << ",\"" << kBoardKeys[i].name << "\":" << d.board[i];
        out << ",\"longest_drought\":" << d.longestDrought << ",\"deepest_fall\":" << d.deepestFall
            << ",\"first_hits\":" << d.firstHits << ",\"longest_streak\":" << d.longestStreak << ",\"jackpots\":[";
        const auto hits = store->jackpots(d.id);
        for (std::size_t k = 0; k < hits.size(); ++k) {
            const DayJackpot& j = hits[k];
            out << (k ? "," : "") << "{\"game\":" << j.game << ",\"spins\":" << j.spins << ",\"kind\":\"" << toString(j.kind)
                << "\",\"relottery\":" << (j.relottery ? "true" : "false") << ",\"performance\":\""
                << toString(j.performance) << "\"}";
        }
        out << "]}";
    }
    const Lifetime l = lifetimeOf(days);
    out << "],\"lifetime\":{\"days\":" << l.days << ",\"games\":" << l.games << ",\"points\":" << l.points
        << ",\"pc_hits\":" << l.pcHits << ",\"ordinary_hits\":" << l.ordinaryHits << ",\"best_points\":" << l.bestPoints
        << ",\"best_day\":" << l.bestDay << ",\"worst_points\":" << l.worstPoints << ",\"worst_day\":" << l.worstDay
        << ",\"deepest_fall\":" << l.deepestFall << ",\"longest_drought\":" << l.longestDrought
        << ",\"first_hits\":" << l.firstHits << ",\"longest_streak\":" << l.longestStreak << "},\"seen\":{";
    // Without a store the counts are value-initialized, so each kind still gets its member.
    const KindCounts seen = store ? store->seen() : KindCounts{};
    for (std::size_t k = 0; k < kGameKinds.size(); ++k)
        out << (k ? "," : "") << '"' << kGameKinds[k].name << "\":" << seen[k];
    out << "}}\n";
}

void printText(std::ostream& out, DayStore* store, const std::vector<DaySummary>& days, const std::string& path) {
    out << "record of days: " << path << '\n';
    // Cut: the process ended without closing the day (killed, a crash).
    char line[160];
    // first: first hits (初当たり); streak: the longest streak (最大連チャン).
    std::snprintf(line, sizeof line, "%5s  %-16s  %-5s %7s %7s %5s %5s %7s %6s %5s %6s  %s\n", "day", "started", "end",
                  "games", "points", "pc", "ord.", "drought", "fall", "first", "streak", "seed");
    out << line;
    for (const DaySummary& d : days) {
        // At the column widths a row is 88 characters up to the seed; with at most 20 digits of
        // seed and the newline that makes 109, within the 160 bytes of `line`. The casts are
        // needed because a variadic call does not convert arguments to what %lld and %llu expect.
        std::snprintf(line, sizeof line, "%5lld  %-16s  %-5s %7lld %7lld %5lld %5lld %7lld %6lld %5lld %6lld  %llu\n",
                      static_cast<long long>(d.id), localTimeText(d.startedMs).c_str(), d.ended ? "ended" : "cut",
                      static_cast<long long>(d.games), static_cast<long long>(d.points()),
                      static_cast<long long>(d.pcHits()), static_cast<long long>(d.ordinaryHits()),
                      static_cast<long long>(d.longestDrought), static_cast<long long>(d.deepestFall),
                      static_cast<long long>(d.firstHits), static_cast<long long>(d.longestStreak),
                      static_cast<unsigned long long>(d.seed));
        out << line;
    }
    const Lifetime l = lifetimeOf(days);
    out << "lifetime: " << l.days << " days, " << l.games << " games, " << l.pcHits + l.ordinaryHits << " jackpots ("
        << l.pcHits << " pc, " << l.ordinaryHits << " ordinary), " << l.points << " points\n";
    // With no days there is no best or worst one to name.
    if (l.days > 0)
        out << "best day " << l.bestDay << " (" << l.bestPoints << "), worst day " << l.worstDay << " (" << l.worstPoints
            << "), deepest fall " << l.deepestFall << ", longest drought " << l.longestDrought << ", " << l.firstHits
            << " first hits, longest streak " << l.longestStreak << '\n';
    const KindCounts seen = store ? store->seen() : KindCounts{};
    out << "seen:\n";
    for (std::size_t k = 0; k < kGameKinds.size(); ++k)
        out << "  " << collectionLine(kGameKinds[k].kind, seen[k]) << " (" << kGameKinds[k].name << ")\n";
}

// The header and the rows list the columns separately, so a column added to one must be added to
// the other at the same place.
void printCsv(std::ostream& out, const std::vector<DaySummary>& days) {
    out << "day,started_ms,last_ms,ended,seed,games";
    for (const BoardKey& k : kBoardKeys) out << ',' << k.name;
    out << ",longest_drought,deepest_fall,first_hits,longest_streak\n";
    for (const DaySummary& d : days) {
        out << d.id << ',' << d.startedMs << ',' << d.lastMs << ',' << (d.ended ? 1 : 0) << ',' << d.seed << ','
            << d.games;
        for (std::int64_t v : d.board) out << ',' << v;
        out << ',' << d.longestDrought << ',' << d.deepestFall << ',' << d.firstHits << ',' << d.longestStreak << '\n';
    }
}

}  // namespace

int days(const Options& o, const std::string& path, std::istream& in, std::ostream& out, std::ostream& err) {
    DayStore::Opened opened = DayStore::openToRead(path);
    // A notice without a store is an error. No store and no notice goes on as an empty record.
    if (!opened.store && !opened.notice.empty()) {
        err << "kd: record of days: " << opened.notice << '\n';
        return kExitUsage;
    }
    // Borrowed: `opened` keeps the ownership and lives until the function returns.
    DayStore* store = opened.store.get();
    // Every path through this block returns, so forgetting never opens a report output.
    if (o.forget) {
        const auto all = store ? store->days() : std::vector<DaySummary>{};
        if (all.empty()) {
            err << "kd: the record of days is empty; nothing to forget\n";
            return kExitOk;
        }
        if (!o.yes) {
            // The question ends without a newline, so it is flushed to be seen before the read
            // waits.
            err << "Forget all " << all.size() << (all.size() == 1 ? " day" : " days") << " in " << path << "? [y/N] "
                << std::flush;
            std::string answer;
            if (!std::getline(in, answer)) err << '\n';  // no answer (end of input) is no
            // Anything else is no, an empty line and "YES" included.
            if (answer != "y" && answer != "Y" && answer != "yes") {
                err << "kd: nothing forgotten\n";
                return kExitOk;
            }
        }
        // `store` cannot be null here: without one `all` was empty and the function has returned.
        if (!store->forget()) {
            err << "kd: record of days: " << store->error() << '\n';
            return kExitWriteFailed;
        }
        // `all` was read before the clearing and still has the count.
        err << "kd: " << all.size() << (all.size() == 1 ? " day" : " days") << " forgotten\n";
        return kExitOk;
    }
    ReportOutputs outputs(out, err);
    std::ostream* csv = outputs.add("--csv", o.csv);
    if (!outputs.open()) return kExitUsage;
    const auto all = store ? store->days() : std::vector<DaySummary>{};
    // A failed read shows in error(), not in the returned vector, so it is checked before a short
    // list could be printed as the whole record.
    if (store && !store->error().empty()) {
        outputs.abandon();
        err << "kd: record of days: " << store->error() << '\n';
        return kExitUsage;
    }
    if (csv) printCsv(*csv, all);
    // Checked before the report is printed: if the CSV file fails, nothing is written to `out`.
    if (!outputs.finishFiles()) return outputs.writeFailed();
    if (o.json)
        printJson(out, store, all, path);
    else
        printText(out, store, all, path);
    // Flushed first, so that a failed write shows in the stream before the files are committed.
    out.flush();
    return outputs.commit(kExitOk);
}

}  // namespace kd
