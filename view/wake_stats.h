#pragma once
// With KD_STATS=1 in the environment the window prints on stdout when it
// closes: one line of stages run, wake-ups, how late the driver woke for the
// earliest due stage (wall-clock ms: max, p99, and how many wake-ups were
// more than 50 ms late) and how often its clock was held; then one line per
// finished game, "kd game: " and the game's `kd --simulate --csv` row. The
// soak script and the seeded-window tests read it.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "sim/session.h"
#include "stats/game_log.h"
#include "view/driver.h"

namespace kd::view {

class WakeStats {
public:
    // Watches the driver's wake-ups while it lives.
    WakeStats(Driver& driver, Session& session);
    ~WakeStats();
    WakeStats(const WakeStats&) = delete;
    WakeStats& operator=(const WakeStats&) = delete;

    // A WakeStats printing to stdout when it goes, if KD_STATS=1; else null.
    static std::unique_ptr<WakeStats> fromEnvironment(Driver& driver, Session& session);

    void record(double lateMs);
    void print(std::ostream& out) const;
    double maxMs() const { return max_; }
    double percentileMs(double p) const;
    std::uint64_t wakeups() const { return count_; }

private:
    static constexpr double kBinMs = 0.1;
    static constexpr std::size_t kBins = 10000;  // up to 1 s; later ones count in the last bin
    Driver& driver_;
    Session& session_;
    std::string games_;  // the CSV rows of the finished games
    GameLog log_{[this](const GameRecord& g) { games_ += "kd game: " + csvRow(g) + '\n'; },
                 [this] { return session_.now() - session_.machine().startedAt(); }};
    std::array<std::uint32_t, kBins> bins_{};
    std::uint64_t count_ = 0;
    std::uint64_t over50_ = 0;
    double max_ = 0;
    bool printAtEnd_ = false;
    QMetaObject::Connection watching_;
};

}  // namespace kd::view
