// Every label and button of a new window has a defined font size, the
// frames' empty boxes too: the page reads it from the widgets' JSON, and a
// value left to whatever memory held printed differently build to build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <variant>

#include "model/model.h"

namespace kd {
namespace {

TEST(Font, EveryWidgetsSizeIsSetWhateverTheMemoryHeldBefore) {
    // Memory full of NaN bytes: a member the window leaves unset shows as NaN.
    auto raw = std::make_unique<unsigned char[]>(sizeof(Window) + alignof(Window));
    void* place = raw.get();
    std::size_t room = sizeof(Window) + alignof(Window);
    place = std::align(alignof(Window), sizeof(Window), place, room);
    std::memset(place, 0xff, sizeof(Window));
    Window* w = new (place) Window;
    int labels = 0;
    for (const WidgetRef& ref : w->stacking())
        if (const auto* l = std::get_if<const Label*>(&ref)) {
            ++labels;
            EXPECT_TRUE(std::isfinite((*l)->font.points)) << (*l)->name;
        }
    for (const Button* b : {&w->Start, &w->End, &w->Command1}) EXPECT_TRUE(std::isfinite(b->font.points)) << b->name;
    EXPECT_GT(labels, 0);
    w->~Window();
}

}  // namespace
}  // namespace kd
