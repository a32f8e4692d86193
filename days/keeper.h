#pragma once
// The window's record of its day: a DayBook on the session and the store it
// writes after every game. Off means off: while off nothing is opened or
// written (a window that starts off creates no file). The file is opened at
// the end of the first game, not when the window opens: the machine never
// waits on it, and nothing is read at start-up.
#include <cstdint>
#include <memory>
#include <string>

#include "days/day.h"
#include "days/store.h"
#include "machine/machine.h"

namespace kd {

class DayKeeper {
public:
    enum class State {
        Off,      // the player turned the record off
        Waiting,  // on, nothing written yet (no game has finished)
        Keeping,  // every finished game is in the file
        Failed,   // the file could not be kept; the day goes on unrecorded
    };

    DayKeeper(Machine& machine, std::uint64_t seed, std::string path, bool on, DayBook::Clock wallMs = {});
    // Ends the day (closes it in the file).
    ~DayKeeper();
    DayKeeper(const DayKeeper&) = delete;
    DayKeeper& operator=(const DayKeeper&) = delete;

    void setOn(bool on);
    bool on() const { return on_; }
    State state() const;
    // One line for the lamp: a file put aside, why nothing is kept; "" when all is well.
    const std::string& notice() const { return notice_; }
    const std::string& path() const { return path_; }

    const DayBook& book() const { return book_; }
    // The open store, to read the days before this one (null before the
    // first game, while off from the start, or when it failed).
    DayStore* store() { return store_.get(); }
    std::int64_t dayId() const { return store_ ? store_->dayId() : 0; }

    // Closes the day in the file now (the destructor does it too).
    void end();
    // Grows whenever state() or notice() changes.
    std::uint64_t version() const { return version_; }

private:
    void write(const GameRecord& g);

    Machine& machine_;
    std::string path_;
    bool on_;
    DayBook book_;
    std::unique_ptr<DayStore> store_;
    bool failed_ = false;
    bool ended_ = false;
    std::string notice_;
    std::uint64_t version_ = 0;
};

}  // namespace kd
