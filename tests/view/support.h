#pragma once
// What the window tests share.
#include <string>
#include <vector>

#include "host/shell/desktop.h"

namespace kd::view {

// A desktop that records what it was asked to open, and says yes.
struct RecordingDesktop final : Desktop {
    std::vector<std::string> opened;
    bool open(const std::string& document, const std::string&) override {
        opened.push_back(document);
        return true;
    }
    std::string programFolder() override { return "/opt/kd"; }
};

}  // namespace kd::view
