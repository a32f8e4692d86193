// The window model as the page reads it: every widget, or only what changed
// since the last call, as JSON, with the gentle view's lights in place of
// the window's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/model.h"
#include "sim/gentle.h"
#include "web/wasm/json.h"

namespace kd::web {

class WidgetJson {
public:
    WidgetJson(Window& window, const GentleView& shown) : window_(window), shown_(shown) {
        for (const Picture* p : window_.pictures()) pictureIds_.push_back(p);
    }

    // Counts every change of what the window shows. Gentle on the eyes, a
    // light held steady turns held when its flashing starts (or the speed
    // makes it too fast) and back when it stops, with no change to the
    // widgets themselves: that turn counts too, and the held lights go out
    // with the next changes.
    double version() {
        const std::uint32_t held = shown_.holds();
        if (held != heldShown_) {
            heldShown_ = held;
            ++heldTurns_;
            heldChanged_ = true;
        }
        return double(window_.version() + heldTurns_);
    }
    std::string pictures() const {
        Json o;
        o.raw("[");
        for (std::size_t i = 0; i < pictureIds_.size(); ++i) {
            const Picture* p = pictureIds_[i];
            if (i) o.raw(",");
            o.raw("{\"file\":").str(p ? p->resource.substr(p->resource.rfind('/') + 1) : "");
            o.raw(",\"w\":").num(p ? p->width : 0).raw(",\"h\":").num(p ? p->height : 0).raw("}");
        }
        o.raw("]");
        return o.take();
    }
    // Every widget, back to front, with the background first and the buttons
    // last; pictures as indices into pictures().
    std::string widgets() const {
        Json o;
        o.raw("{\"background\":").num(pictureId(window_.background)).raw(",\"stack\":[");
        const auto& stack = window_.stacking();
        bool first = true;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!first) o.raw(",");
            first = false;
            writeWidget(o, *it);
        }
        o.raw("],\"buttons\":");
        writeButtons(o);
        o.raw("}");
        return o.take();
    }
    // What changed since the last call: the areas changed (twips, as
    // [[l,t,w,h],...]), the background, the buttons, and only the widgets
    // that reach into an area, as [index into widgets()' stack, widget]. A
    // widget changes only with an
    // area over its new place (a hidden one's change comes when it is shown),
    // so the page keeps its copy of widgets() up to date from these alone,
    // without the whole stack on every step. The whole window as an area (too
    // many changes to list, or a new background) sends every widget: one
    // moved off the window, as the mini-characters go back to their start,
    // reaches no part of it.
    std::string takeChanges() {
        std::vector<Rect> dirty = window_.takeDirty();
        if (std::exchange(heldChanged_, false))
            for (const Rect& r : shown_.heldAreas()) dirty.push_back(r);
        const bool everything = std::any_of(dirty.begin(), dirty.end(), [](const Rect& d) {
            return d.left <= 0 && d.top <= 0 && d.right() >= kClientWidth && d.bottom() >= kClientHeight;
        });
        Json o;
        o.raw("{\"dirty\":");
        writeRects(o, dirty);
        o.raw(",\"background\":").num(pictureId(window_.background)).raw(",\"stack\":[");
        const auto& stack = window_.stacking();
        bool first = true;
        std::size_t index = 0;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it, ++index) {
            const Rect r = std::visit([](const auto* w) { return w->r; }, *it);
            // Edges that only touch count: a widget of no width still changes.
            const auto reaches = [&r](const Rect& d) {
                return r.left <= d.right() && d.left <= r.right() && r.top <= d.bottom() && d.top <= r.bottom();
            };
            if (!everything && std::none_of(dirty.begin(), dirty.end(), reaches)) continue;
            if (!first) o.raw(",");
            first = false;
            o.raw("[").num(index).raw(",");
            writeWidget(o, *it);
            o.raw("]");
        }
        o.raw("],\"buttons\":");
        writeButtons(o);
        o.raw("}");
        return o.take();
    }

private:
    int pictureId(const Picture* p) const {
        for (std::size_t i = 0; i < pictureIds_.size(); ++i)
            if (pictureIds_[i] == p) return int(i);
        return -1;
    }
    void writeWidget(Json& o, const WidgetRef& w) const {
        if (const auto* box = std::get_if<const PictureBox*>(&w)) {
            const PictureBox& b = **box;
            o.raw("{\"kind\":\"picture\",\"name\":").str(b.name).raw(",\"r\":").rect(b.r);
            o.raw(",\"visible\":").flag(shown_.visible(b)).raw(",\"picture\":").num(pictureId(shown_.picture(b)));
            o.raw(",\"border\":").flag(b.border).raw("}");
        } else if (const auto* label = std::get_if<const Label*>(&w)) {
            const Label& l = **label;
            o.raw("{\"kind\":\"label\",\"name\":").str(l.name).raw(",\"r\":").rect(l.r);
            o.raw(",\"visible\":").flag(shown_.visible(l)).raw(",\"text\":").str(l.text).raw(",\"font\":").font(l.font);
            o.raw(",\"color\":").num(shown_.color(l)).raw(",\"autoSize\":").flag(l.autoSize);
            o.raw(",\"opaque\":").flag(l.opaque).raw(",\"back\":").num(shown_.back(l)).raw("}");
        } else if (const auto* disc = std::get_if<const Disc*>(&w)) {
            const Disc& d = **disc;
            o.raw("{\"kind\":\"disc\",\"name\":").str(d.name).raw(",\"r\":").rect(d.r);
            o.raw(",\"visible\":").flag(d.visible).raw(",\"fill\":").num(shown_.fill(d)).raw("}");
        }
    }
    void writeButtons(Json& o) const {
        o.raw("[");
        bool first = true;
        for (const Button* b : {&window_.Start, &window_.End, &window_.Command1}) {
            if (!first) o.raw(",");
            first = false;
            o.raw("{\"name\":").str(b->name).raw(",\"r\":").rect(b->r).raw(",\"caption\":").str(b->caption);
            o.raw(",\"font\":").font(b->font).raw(",\"enabled\":").flag(b->enabled).raw("}");
        }
        o.raw("]");
    }
    static void writeRects(Json& o, const std::vector<Rect>& rects) {
        o.raw("[");
        bool first = true;
        for (const Rect& r : rects) {
            if (!first) o.raw(",");
            first = false;
            o.rect(r);
        }
        o.raw("]");
    }

    Window& window_;  // its changed areas are taken here
    const GentleView& shown_;
    std::vector<const Picture*> pictureIds_;
    std::uint32_t heldShown_ = 0;  // shown_.holds() when last counted
    bool heldChanged_ = false;     // ... turned since the last changes went out
    std::uint64_t heldTurns_ = 0;
};

}  // namespace kd::web
