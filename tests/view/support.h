#pragma once
// What the window tests share.
#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "host/sound/system_cues.h"
#include "machine/machine.h"
#include "sim/session.h"
#include "view/main_window.h"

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

// A picture of one plain colour.
inline QImage solid(QColor c, int w = 40, int h = 40) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Sound that only remembers how it was last set.
struct FakeSound final : SystemCues {
    bool muted = false;
    bool paused = false;
    void start(std::string_view, std::int64_t) override {}
    void fade(std::string_view, std::int64_t) override {}
    void setMuted(bool on) override { muted = on; }
    void setPaused(bool on) override { paused = on; }
    Device present = Device::Open;
    Device device() const override { return present; }
};

// One window with its seeded session, on a wall clock that only the test
// moves (`wallNs`), its sound the fake one. Paused (the default), the machine
// moves only by its virtual clock (machine.runUntil); running, each move of
// the hand clock and wake() of the driver runs the window's own real-time path.
struct WindowRig {
    enum class Driver { Paused, Running };
    Session session;
    Window& model = session.window();
    Machine& machine = session.machine();
    FakeSound sound;
    RecordingDesktop desktop;
    Shell shell{desktop};
    std::int64_t wallNs = 0;
    MainWindow window{session, shell, nullptr, [this] { return wallNs; }};

    explicit WindowRig(std::uint64_t seed = 1, Driver d = Driver::Paused) : session(seed) {
        session.setPerformer(&sound);
        if (d == Driver::Paused) window.driver().setPaused(true);
    }
    view::Driver& driver() { return window.driver(); }
    // The whole client area, buttons included.
    QImage whole() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The canvas alone (no buttons), as a full repaint draws it.
    QImage canvas() { return window.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Background picture off: the checks see a plain backdrop.
    void plain() {
        model.setBackground(nullptr);
        model.takeDirty();
    }
    void paint(const Picture* p, QColor c) { window.pictures().replace(p, solid(c)); }
};

}  // namespace kd::view
