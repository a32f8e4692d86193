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
        JsonWriter o;
        o.beginArray();
        for (const Picture* p : pictureIds_) {
            o.beginObject().member("file", p ? p->resource.substr(p->resource.rfind('/') + 1) : "");
            o.member("w", p ? p->width : 0).member("h", p ? p->height : 0).endObject();
        }
        o.endArray();
        return o.take();
    }
    // Every widget, back to front, with the background first and the buttons
    // last; pictures as indices into pictures().
    std::string widgets() const {
        JsonWriter o;
        o.beginObject().member("background", pictureId(window_.background)).key("stack").beginArray();
        const auto& stack = window_.stacking();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) writeWidget(o, *it);
        o.endArray().key("buttons");
        writeButtons(o);
        o.endObject();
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
        JsonWriter o;
        o.beginObject().key("dirty");
        writeRects(o, dirty);
        o.member("background", pictureId(window_.background)).key("stack").beginArray();
        const auto& stack = window_.stacking();
        std::size_t index = 0;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it, ++index) {
            const Rect r = std::visit([](const auto* w) { return w->r; }, *it);
            // Edges that only touch count: a widget of no width still changes.
            const auto reaches = [&r](const Rect& d) {
                return r.left <= d.right() && d.left <= r.right() && r.top <= d.bottom() && d.top <= r.bottom();
            };
            if (!everything && std::none_of(dirty.begin(), dirty.end(), reaches)) continue;
            o.beginArray().number(index);
            writeWidget(o, *it);
            o.endArray();
        }
        o.endArray().key("buttons");
        writeButtons(o);
        o.endObject();
        return o.take();
    }

private:
    int pictureId(const Picture* p) const {
        for (std::size_t i = 0; i < pictureIds_.size(); ++i)
            if (pictureIds_[i] == p) return int(i);
        return -1;
    }
    void writeWidget(JsonWriter& o, const WidgetRef& w) const {
        if (const auto* box = std::get_if<const PictureBox*>(&w)) {
            const PictureBox& b = **box;
            o.beginObject().member("kind", "picture").member("name", b.name).key("r");
            writeRect(o, b.r);
            o.member("visible", flag(shown_.visible(b))).member("picture", pictureId(shown_.picture(b)));
            o.member("border", flag(b.border)).endObject();
        } else if (const auto* label = std::get_if<const Label*>(&w)) {
            const Label& l = **label;
            o.beginObject().member("kind", "label").member("name", l.name).key("r");
            writeRect(o, l.r);
            o.member("visible", flag(shown_.visible(l))).member("text", l.text).key("font");
            writeFont(o, l.font);
            o.member("color", shown_.color(l)).member("autoSize", flag(l.autoSize));
            o.member("opaque", flag(l.opaque)).member("back", shown_.back(l)).endObject();
        } else if (const auto* disc = std::get_if<const Disc*>(&w)) {
            const Disc& d = **disc;
            o.beginObject().member("kind", "disc").member("name", d.name).key("r");
            writeRect(o, d.r);
            o.member("visible", flag(d.visible)).member("fill", shown_.fill(d)).endObject();
        }
    }
    void writeButtons(JsonWriter& o) const {
        o.beginArray();
        for (const Button* b : {&window_.Start, &window_.End, &window_.Command1}) {
            o.beginObject().member("name", b->name).key("r");
            writeRect(o, b->r);
            o.member("caption", b->caption).key("font");
            writeFont(o, b->font);
            o.member("enabled", flag(b->enabled)).endObject();
        }
        o.endArray();
    }
    static void writeRects(JsonWriter& o, const std::vector<Rect>& rects) {
        o.beginArray();
        for (const Rect& r : rects) writeRect(o, r);
        o.endArray();
    }

    Window& window_;  // its changed areas are taken here
    const GentleView& shown_;
    std::vector<const Picture*> pictureIds_;
    std::uint32_t heldShown_ = 0;  // shown_.holds() when last counted
    bool heldChanged_ = false;     // ... turned since the last changes went out
    std::uint64_t heldTurns_ = 0;
};

}  // namespace kd::web
