#pragma once
// The window's fonts: the Windows face names of the model mapped to Japanese
// faces compiled into the program (subsets of Debian's IPA fonts), sized in
// pixels so the look does not depend on the DPI the screen reports.
#include <QFont>
#include <QString>

#include "model/model.h"

namespace kd::view {

// Registers the faces compiled into the program ("kd Gothic", fixed pitch;
// "kd PGothic"; "kd PMincho"); true when all three are there. Once per run.
bool registerEmbeddedFonts();

// Maps the model's face names to the embedded faces, then installed ones;
// safe to call more than once.
void installFontSubstitutes();

// Points at 96 dpi, as pixels: 8.25 pt -> 11 px, 60 pt -> 80 px.
int pixelSize(double points);

QFont qtFont(const Font& f);

inline QString qt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Auto-size labels take the size of their text; left and top stay.
void fitAutoSizeLabels(Window& w);

}  // namespace kd::view
