/*
 * Gathers how late the driver wakes, in a histogram of fixed bins, along with the rows of finished
 * games, and prints both as text. Each wake-up signal goes through record(); percentileMs() and
 * print() only read the totals. The driver and session must outlive the object, since its
 * destructor still uses both.
 */
#include "view/wake_stats.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "model/board.h"

namespace kd::view {

WakeStats::WakeStats(Driver& driver, Session& session) : driver_(driver), session_(session) {
    session_.listen(log_);
    // At speed 2, a wake-up 100 virtual ms late is recorded as 50 ms.
    watching_ = QObject::connect(&driver_, &Driver::woke, [this](Millis due, Millis woke) {
        // Virtual ms back to wall ms at the pace of the moment.
        record(double(woke - due) / driver_.speed());
    });
}

WakeStats::~WakeStats() {
    // The connection has no receiver object to end it, and its lambda holds this object's address.
    QObject::disconnect(watching_);
    session_.ignore(log_);
    if (printAtEnd_) {
        print(std::cout);
        std::cout.flush();
    }
}

std::unique_ptr<WakeStats> WakeStats::fromEnvironment(Driver& driver, Session& session) {
    if (qEnvironmentVariable("KD_STATS") != QLatin1String("1")) return nullptr;
    auto stats = std::make_unique<WakeStats>(driver, session);
    stats->printAtEnd_ = true;
    return stats;
}

void WakeStats::record(double lateMs) {
    lateMs = std::max(0.0, lateMs);
    ++count_;
    over50_ += lateMs > 50.0;
    max_ = std::max(max_, lateMs);
    // 12.34 ms falls in bin 123; 5000 ms would be 50000 and is held to bin 9999.
    bins_[std::min(kBins - 1, std::size_t(lateMs / kBinMs))] += 1;
}

double WakeStats::percentileMs(double p) const {
    if (count_ == 0) return 0;
    // With 200 wake-ups, p 0.99 gives rank 197, so the bin holding the 198th smallest value
    // answers.
    const auto rank = std::uint64_t(p * double(count_ - 1));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBins; ++i) {
        seen += bins_[i];
        if (seen > rank) return std::min(max_, double(i + 1) * kBinMs);  // the bin's upper edge
    }
    return max_;
}

void WakeStats::print(std::ostream& out) const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "kd stats: stages %llu, wake-ups %llu, late max %.1f ms, p99 %.1f ms, over 50 ms %llu, "
                  "virtual %lld ms, speed %g, spins %lld, holds %llu\n",
                  static_cast<unsigned long long>(session_.ticksRun()), static_cast<unsigned long long>(count_),
                  max_, percentileMs(0.99), static_cast<unsigned long long>(over50_),
                  static_cast<long long>(session_.now()), driver_.speed(),
                  static_cast<long long>(count(session_.window(), row::TotalSpins)),
                  static_cast<unsigned long long>(driver_.clock().holds()));
    out << line << games_;
}

}  // namespace kd::view
