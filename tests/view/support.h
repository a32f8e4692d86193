#pragma once
// What the window tests share.
#include <QImage>
#include <QRect>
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

// Pixels of `r` in which two grabs differ.
inline int countDiffering(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    const QRect in = r.intersected(a.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace kd::view
