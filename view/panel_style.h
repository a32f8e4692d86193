#pragma once
// The look the data lamp and the past-days panel share: a dark instrument
// panel with lit figures, so the two read as one piece of the machine.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

#include "view/fonts.h"

namespace kd::view::panel {

inline const QColor kBack{0x0A, 0x0D, 0x12};
inline const QColor kPanel{0x12, 0x17, 0x21};
inline const QColor kEdge{0x2C, 0x35, 0x47};
inline const QColor kCaption{0xC9, 0xD3, 0xE2};
inline const QColor kDim{0x7A, 0x86, 0x99};

// A lamp's colour lit and unlit.
struct Led {
    QColor on, off;
};
inline const Led kRed{QColor(0xFF, 0x3B, 0x2F), QColor(0x2E, 0x10, 0x0E)};
inline const Led kAmber{QColor(0xFF, 0xB8, 0x1C), QColor(0x2E, 0x22, 0x0A)};
inline const Led kGreen{QColor(0x3C, 0xFF, 0x7E), QColor(0x0C, 0x2B, 0x17)};
inline const Led kBlue{QColor(0x4D, 0xB8, 0xFF), QColor(0x0C, 0x21, 0x33)};
inline const Led kWhite{QColor(0xF2, 0xF4, 0xF8), QColor(0x22, 0x26, 0x2E)};

// The panels' gothic at a pixel size (bold unless asked).
inline QFont gothic(int px, bool bold = true) {
    QFont f = qtFont(Font{kGothic, 9, bold});
    f.setPixelSize(px);
    return f;
}

// A section: a rounded panel with its caption at the top left.
inline void drawSection(QPainter& p, const QRectF& r, const QString& caption) {
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(r, 6, 6);
    p.setFont(gothic(13));
    p.setPen(kCaption);
    p.drawText(r.adjusted(10, 5, -10, 0), Qt::AlignLeft | Qt::AlignTop, caption);
}

// A panel's name: small amber English over the Japanese, from the left at x.
inline void drawPanelName(QPainter& p, double x, const QString& english, const QString& japanese, double japaneseWidth) {
    p.setFont(gothic(12));
    p.setPen(kAmber.on);
    p.drawText(QRectF(x, 8, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, english);
    p.setFont(gothic(18));
    p.setPen(kCaption);
    p.drawText(QRectF(x, 22, japaneseWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, japanese);
}

}  // namespace kd::view::panel
