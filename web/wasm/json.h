// The page's JSON pieces, written with the one JSON writer.
#pragma once

#include <string>
#include <utility>

#include "model/model.h"
#include "sim/json.h"

namespace kd::web {

// Booleans as 0 and 1, as the page has always read them.
inline int flag(bool v) { return v ? 1 : 0; }

inline void writeRect(JsonWriter& o, const Rect& r) {
    o.beginArray().number(r.left).number(r.top).number(r.width).number(r.height).endArray();
}

inline void writeFont(JsonWriter& o, const Font& f) {
    o.beginObject().member("face", f.face).member("points", f.points).member("bold", flag(f.bold));
    o.member("italic", flag(f.italic)).member("underline", flag(f.underline)).endObject();
}

// A JSON array that grows until it is taken, then starts again empty.
class JsonList {
public:
    JsonWriter& next() { return list_; }
    std::string take() {
        list_.endArray();
        return std::exchange(list_, opened()).take();
    }

private:
    static JsonWriter opened() {
        JsonWriter w;
        w.beginArray();
        return w;
    }
    JsonWriter list_ = opened();
};

}  // namespace kd::web
