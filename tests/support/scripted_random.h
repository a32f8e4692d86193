#pragma once
// Tests script the machine's draws.
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "machine/random.h"

namespace kd {

// Each call takes the next queued value and keeps the size it was asked
// for, so a test sees both what was drawn and from how many.
class ScriptedRandom final : public Random {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> values) : queue_(values) {}
    void push(int v) { queue_.push_back(v); }
    void push(std::initializer_list<int> vs) { queue_.insert(queue_.end(), vs); }
    bool empty() const { return queue_.empty(); }
    int draw(int n) override {
        sizes.push_back(n);
        if (queue_.empty()) throw std::logic_error("ScriptedRandom: no draw queued");
        const int v = queue_.front();
        queue_.pop_front();
        if (v < 0 || v >= n) throw std::logic_error("ScriptedRandom: queued draw out of range");
        return v;
    }

    // The n of every draw so far, in order.
    std::vector<int> sizes;

private:
    std::deque<int> queue_;
};

}  // namespace kd
