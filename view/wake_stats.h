#pragma once
// With KD_STATS=1 in the environment the window prints one line on stdout
// when it closes: stages run, wake-ups, and how late the driver woke for the
// earliest due stage (wall-clock ms: max, p99, and how many wake-ups were
// more than 50 ms late). The soak script reads it.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>

#include "machine/machine.h"
#include "view/driver.h"

namespace kd::view {

class WakeStats {
public:
    // Watches the driver's wake-ups while it lives.
    WakeStats(Driver& driver, const Machine& machine);
    ~WakeStats();
    WakeStats(const WakeStats&) = delete;
    WakeStats& operator=(const WakeStats&) = delete;

    // A WakeStats printing to stdout when it goes, if KD_STATS=1; else null.
    static std::unique_ptr<WakeStats> fromEnvironment(Driver& driver, const Machine& machine);

    void record(double lateMs);
    void print(std::ostream& out) const;
    double maxMs() const { return max_; }
    double percentileMs(double p) const;
    std::uint64_t wakeups() const { return count_; }

private:
    static constexpr double kBinMs = 0.1;
    static constexpr std::size_t kBins = 10000;  // up to 1 s; later ones count in the last bin
    Driver& driver_;
    const Machine& machine_;
    std::array<std::uint32_t, kBins> bins_{};
    std::uint64_t count_ = 0;
    std::uint64_t over50_ = 0;
    double max_ = 0;
    bool printAtEnd_ = false;
    QMetaObject::Connection watching_;
};

}  // namespace kd::view
