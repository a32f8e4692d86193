#include "view/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cmath>

namespace kd::view {

namespace {
// The display faces are an ultra-bold gothic; the embedded IPA gothic drawn
// black is the nearest face we ship.
bool isDisplayFace(std::string_view face) { return face == kDisplayS || face == kDisplayP || face == kDisplay; }
}  // namespace

bool registerEmbeddedFonts() {
    static const bool all = [] {
        bool ok = true;
        for (const char* file : {":/fonts/kd-gothic.ttf", ":/fonts/kd-pgothic.ttf", ":/fonts/kd-pmincho.ttf"})
            ok = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && ok;
        return ok;
    }();
    return all;
}

void installFontSubstitutes() {
    // The faces come with the program (subsets of the IPA fonts, renamed as
    // their licence asks), so the window looks the same with no Japanese
    // font installed; installed IPA fonts are the fallback.
    registerEmbeddedFonts();
    const QString fixed = QStringLiteral("kd Gothic"), proportional = QStringLiteral("kd PGothic");
    QFont::insertSubstitutions(qt(kGothic), QStringList{proportional, QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(qt(kMincho), QStringList{QStringLiteral("kd PMincho"), QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho")});
    // Same pitch as the face named: "HG..." is fixed pitch (every kana and
    // kanji a full em, spaces half), "HGP..." proportional and "HGS..."
    // proportional kana; the captions were spaced for that.
    QFont::insertSubstitutions(qt(kDisplay), QStringList{fixed, QStringLiteral("IPAGothic"), proportional});
    for (std::string_view face : {kDisplayS, kDisplayP})
        QFont::insertSubstitutions(qt(face), QStringList{proportional, QStringLiteral("IPAPGothic"), fixed});
}

int pixelSize(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QFont qtFont(const Font& f) {
    QFont q(qt(f.face));
    q.setPixelSize(pixelSize(f.points));
    q.setWeight(isDisplayFace(f.face) ? QFont::Black : f.bold ? QFont::Bold : QFont::Normal);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // Smooth edges at every size.
    // (Glyphs a face lacks come from the substitution lists set up in
    // installFontSubstitutes, not from this strategy.)
    q.setStyleStrategy(QFont::PreferAntialias);
    return q;
}

void fitAutoSizeLabels(Window& w) {
    auto fit = [](Label& l, bool keepCentre = false) {
        if (!l.autoSize) return;
        const QFontMetrics fm(qtFont(l.font));
        const QString text = qt(l.text);
        // Italic glyphs lean past their advance; the box takes the ink too.
        const int width = std::max(fm.horizontalAdvance(text), fm.tightBoundingRect(text).right() + 1);
        if (keepCentre) l.r.left += (l.r.width - width * kTwipsPerPixel) / 2;
        l.r.width = width * kTwipsPerPixel;
        l.r.height = fm.height() * kTwipsPerPixel;
    };
    for (Label& l : w.Tai) fit(l);
    for (Label& l : w.Siyou) fit(l);
    for (Label& l : w.Date1) fit(l);
    for (Label& l : w.Waku2) fit(l);
    // These two were laid out as wide as their text in the original faces,
    // centred on the middle reel and on the premium lamp's disc; a face of
    // another width keeps them centred there.
    fit(w.Kaku, true);
    fit(w.T, true);
    fit(w.oyomi);
}

}  // namespace kd::view
