/*
 * Records a machine's day by listening through a DayBook and writing to the store after each
 * finished game. The book counts even while recording is off; write() opens the store at the first
 * game it may record, and end() closes the day once.
 */
#include "days/keeper.h"

#include <chrono>

namespace kd {

namespace {
std::int64_t systemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

DayKeeper::DayKeeper(Machine& machine, std::uint64_t seed, std::string path, bool on, DayBook::Clock wallMs)
    : machine_(machine),
      path_(std::move(path)),
      on_(on),
      book_(machine.window(), seed, wallMs ? std::move(wallMs) : DayBook::Clock(systemMs),
            [this](const GameRecord& g, const DayBook&) { write(g); }) {
    machine_.listen(book_);
}

DayKeeper::~DayKeeper() {
    // Close the day first, then unregister: the machine must not keep a reference to a book about
    // to be destroyed.
    end();
    machine_.ignore(book_);
}

void DayKeeper::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    ++version_;
}

DayKeeper::State DayKeeper::state() const {
    // Off hides an earlier failure, which shows again once recording is turned back on.
    if (!on_) return State::Off;
    if (failed_) return State::Failed;
    return store_ && store_->dayId() != 0 ? State::Keeping : State::Waiting;
}

void DayKeeper::write(const GameRecord& g) {
    // A failure is final for this keeper: switching off and on does not retry.
    if (!on_ || failed_) return;
    if (!store_) {
        DayStore::Opened o = DayStore::open(path_);
        store_ = std::move(o.store);
        notice_ = o.notice;
        ++version_;
        if (!store_) {
            failed_ = true;
            return;
        }
    }
    // The first successful write can move Waiting to Keeping; comparing states raises the version
    // then, not after every game.
    const State before = state();
    if (!store_->writeGame(book_, g)) {
        // A full disk or a file gone bad under us: the day goes on unrecorded,
        // and the lamp says so.
        failed_ = true;
        notice_ = "record of days stopped: " + store_->error();
        ++version_;
    } else if (state() != before) {
        ++version_;
    }
}

void DayKeeper::end() {
    if (ended_) return;
    ended_ = true;
    book_.end();
    if (store_ && !failed_ && on_) store_->endDay(book_);
}

}  // namespace kd
