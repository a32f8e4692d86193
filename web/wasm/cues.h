// The sound's side of the page: the voices' decisions, written down for the
// page to perform.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "machine/voices.h"
#include "web/wasm/json.h"

namespace kd::web {

// Performs the voices' decisions by writing them down: the page drains them
// after every run and plays them. The lengths are the page's, as it decodes
// its files.
class RecordingPerformer final : public CuePerformer {
public:
    void start(std::string_view file, std::int64_t at) override { add("start", file, at); }
    void fade(std::string_view file, std::int64_t at) override { add("fade", file, at); }
    std::int64_t lengthMs(std::string_view file) const override {
        const auto it = lengths_.find(file);
        return it == lengths_.end() ? kUnknownLength : it->second;
    }
    void setLength(const std::string& file, std::int64_t ms) { lengths_[file] = ms; }
    std::string take() {
        std::string s = "[" + pending_ + "]";
        pending_.clear();
        return s;
    }

private:
    void add(std::string_view op, std::string_view file, std::int64_t ms) {
        Json o;
        if (!pending_.empty()) o.raw(",");
        o.raw("{\"op\":\"").raw(op).raw("\",\"file\":").str(file).raw(",\"ms\":").num(ms).raw("}");
        pending_ += o.take();
    }
    std::map<std::string, std::int64_t, std::less<>> lengths_;
    std::string pending_;
};

}  // namespace kd::web
