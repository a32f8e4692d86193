// The window as painted: pixels of offscreen grabs, with plain known colours
// put in place of the pictures where a check needs them. The machine runs on
// its virtual clock; the real-time driver is paused so no wall-clock tick
// can slip in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "tests/view/support.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "view/fonts.h"
#include "view/geometry.h"
#include "view/driver.h"
#include "view/main_window.h"

namespace kd::view {
namespace {

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
QColor at(const QImage& img, QPoint p) { return img.pixelColor(p); }

// Pixels of `img` inside `r` that differ from `c`.
int countNot(const QImage& img, const QRect& r, QColor c) {
    int n = 0;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) n += img.pixelColor(x, y) != c;
    return n;
}
int countOf(const QImage& img, const QRect& r, QColor c) {
    const QRect in = r.intersected(img.rect());
    return in.width() * in.height() - countNot(img, in, c);
}

using Rig = WindowRig;  // seeded, silent, the driver paused

const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kReel(0x20, 0x40, 0xC0);
const QColor kRing(0xC0, 0x10, 0x10);
const QColor kSpear(0xE0, 0xA0, 0x00);
const QColor kMagenta(0xFF, 0x00, 0xFF);

TEST(Window, ClientAreaIs703By666PixelsAndFixed) {
    Rig rig;
    EXPECT_EQ(rig.window.size(), QSize(703, 666));
    EXPECT_EQ(rig.window.minimumSize(), rig.window.maximumSize());
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("kd"));
    EXPECT_FALSE(rig.window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(rig.window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(rig.window.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(Window, ReelBordersAreDarkLinesAroundTheirPictures) {
    Rig rig;
    rig.plain();
    for (const PictureBox& reel : rig.model.Waku) rig.paint(reel.picture, kReel);
    const QImage img = rig.canvas();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QRect r = pixelRect(rig.model.Waku[k].r);
        EXPECT_EQ(r, QRect(123 + 186 * k, 252, 85, 85));
        const QPoint c = r.center();
        for (QPoint edge : {QPoint(c.x(), r.top()), QPoint(c.x(), r.bottom()), QPoint(r.left(), c.y()),
                            QPoint(r.right(), c.y()), r.topLeft(), r.bottomRight()})
            EXPECT_EQ(at(img, edge), Canvas::kBorder) << edge.x() << "," << edge.y();
        // One pixel thin: the picture fills everything inside, stretched corner to corner.
        for (QPoint inside : {r.topLeft() + QPoint(1, 1), r.bottomRight() - QPoint(1, 1), c})
            EXPECT_EQ(at(img, inside), kReel) << inside.x() << "," << inside.y();
        for (QPoint outside : {r.topLeft() - QPoint(1, 1), r.bottomRight() + QPoint(1, 1)})
            EXPECT_EQ(at(img, outside), Canvas::kBackdrop);
    }
}

// Green frames stand behind the reels and in front of the rainbow ring and the spears.
TEST(Window, GreenFramesStandBehindTheReelsAndInFrontOfRingAndSpears) {
    Rig rig;
    rig.plain();
    Window& m = rig.model;
    for (const PictureBox& reel : m.Waku) rig.paint(reel.picture, kReel);
    rig.paint(m.niji0.picture, kRing);
    rig.paint(m.Sun[1].picture, kSpear);
    for (Label& f : m.Waku2) m.setVisible(f, true);
    m.setVisible(m.niji0, true);
    m.setVisible(m.Sun[1], true);
    const QImage img = rig.canvas();

    struct Case {
        const char* where;
        int x, y;  // twips
        QColor expected;
    };
    const Case cases[] = {
        {"middle frame over the ring, beside the reel", 4300, 3500, kGreen},
        {"middle reel over frame and ring", 5350, 4400, kReel},
        {"middle reel's border over the frame", 4635, 4400, Canvas::kBorder},
        {"ring where no frame is", 3800, 5800, kRing},
        {"left frame over spear Sun(1)", 3300, 5400, kGreen},
        {"spear Sun(1) below the frames", 3300, 5600, kSpear},
        {"right frame", 9000, 5300, kGreen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(img, c.x / kTwipsPerPixel, c.y / kTwipsPerPixel), c.expected) << c.where;
}

TEST(Window, LetterKStandsInFrontOfTheLampDisc) {
    Rig rig;
    rig.plain();
    const QRect disc = pixelRect(rig.model.T2.r);
    // The middle of the disc, where the letter's strokes cross it.
    const QRect core(disc.center() - QPoint(25, 25), QSize(50, 50));
    const QImage shown = rig.canvas();
    EXPECT_GT(countOf(shown, core, QColor(0x80, 0x80, 0x80)), 200) << "the disc is there";
    EXPECT_GT(countOf(shown, core, Qt::black), 100) << "the letter is painted over it";

    rig.model.setVisible(rig.model.T, false);
    EXPECT_EQ(countOf(rig.canvas(), core, Qt::black), 0) << "the black came from the letter";
}

TEST(Window, DiscIsTheFilledCircleInscribedInItsBoxWithNoOutline) {
    Rig rig;
    rig.plain();
    rig.model.setVisible(rig.model.T, false);
    const QImage img = rig.canvas();
    const QRect d = pixelRect(rig.model.T2.r);
    ASSERT_GT(d.width(), d.height()) << "a wide box tells a circle from an oval";
    const QPointF c = QRectF(d).center();
    const qreal radius = d.height() / 2.0;
    const QColor grey(0x80, 0x80, 0x80);
    struct Probe {
        const char* name;
        QPointF offset;  // from the box's centre
        bool inside;
    };
    const std::vector<Probe> probes = {
        {"centre", {0, 0}, true},
        {"just inside the top", {0, -radius + 2}, true},
        {"just inside the left of the circle", {-radius + 2, 0}, true},
        {"just inside the right of the circle", {radius - 2, 0}, true},
        {"the box's left end, outside the circle", {-d.width() / 2.0 + 3, 0}, false},
        {"the box's right end, outside the circle", {d.width() / 2.0 - 3, 0}, false},
        {"a corner of the box", {-d.width() / 2.0 + 3, -d.height() / 2.0 + 3}, false},
    };
    for (const Probe& p : probes) {
        const QPoint px = (c + p.offset).toPoint();
        EXPECT_EQ(at(img, px), p.inside ? grey : Canvas::kBackdrop) << p.name << " at " << px.x() << "," << px.y();
    }
    // Ink of a circle: pi r^2, within the antialiased rim.
    const int ink = countNot(img, d, Canvas::kBackdrop);
    EXPECT_NEAR(ink, 3.14159 * radius * radius, 2 * 3.14159 * radius);
}

TEST(Window, MiniCharactersLieOutsideTheClientAreaAtStart) {
    Rig rig;
    rig.plain();
    for (const PictureBox& g : rig.model.Gun) {
        EXPECT_TRUE(g.visible);
        rig.paint(g.picture, kMagenta);
    }
    const QImage img = rig.whole();
    EXPECT_EQ(countOf(img, img.rect(), kMagenta), 0);
    // The same check sees a character once it runs in.
    rig.model.moveLeft(rig.model.Gun[0], 6000);
    EXPECT_GT(countOf(rig.whole(), img.rect(), kMagenta), 1000);
}

std::vector<const Label*> shownLabels(const Window& w) {
    std::vector<const Label*> out;
    for (const WidgetRef& ref : w.stacking())
        if (const auto* l = std::get_if<const Label*>(&ref); l && (*l)->visible && !(*l)->text.empty())
            out.push_back(*l);
    return out;
}

TEST(Window, EveryShownCaptionIsPaintedInItsBox) {
    Rig rig;
    rig.plain();
    const QImage img = rig.canvas();
    const auto labels = shownLabels(rig.model);
    EXPECT_EQ(labels.size(), 7u + 3 + 28 + 2);  // Tai, Siyou, Date1, T and oyomi
    for (const Label* l : labels) {
        const int inked = countNot(img, pixelRect(l->r), Canvas::kBackdrop);
        EXPECT_GE(inked, 5 * int(QString::fromStdString(l->text).size())) << l->name;
    }
}

// A board figure wider than its box is narrowed to fit, never cut at the
// edges (where "100000" would read "0000").
TEST(Window, BoardFiguresThatOutgrowTheirBoxesAreNarrowedSoEveryDigitShows) {
    struct Case {
        const char* name;
        int row;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"a day of total spins", row::TotalSpins, "100000"},
        {"a long losing run of points", row::Points, "-1234567"},
        {"a narrow box in the right column", row::NormalHits, "123456"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.plain();
        Label& l = rig.model.Date1[c.row];
        rig.model.setText(l, c.text);
        const QImage img = rig.canvas();
        const QRect box = pixelRect(l.r);
        const QColor back = l.opaque ? QColor(int((l.back >> 16) & 0xFF), int((l.back >> 8) & 0xFF), int(l.back & 0xFF))
                                     : Canvas::kBackdrop;
        auto inked = [&](int x) { return countNot(img, QRect(x, box.top(), 1, box.height()), back) > 0; };
        int columns = 0;
        for (int x = box.left(); x <= box.right(); ++x) columns += inked(x);
        EXPECT_FALSE(inked(box.left()) || inked(box.right())) << c.name << ": cut at an edge";
        EXPECT_GT(columns, box.width() * 6 / 10) << c.name << ": drawn far too small";
    }
}

// Columns of `img` within `r` that hold a pixel other than `back`: the
// ink's left and right edges (-1, -1 when there is none).
std::pair<int, int> inkSpan(const QImage& img, const QRect& r, QColor back) {
    int left = -1, right = -1;
    for (int x = r.left(); x <= r.right(); ++x) {
        if (countNot(img, QRect(x, r.top(), 1, r.height()), back) == 0) continue;
        if (left < 0) left = x;
        right = x;
    }
    return {left, right};
}

// "HG..." is a fixed-pitch face: "確  変  中" spaced in it is about as wide
// as its box and centred on the middle reel; the premium lamp's "K" stands
// on the middle of its disc.
TEST(Window, DisplayCaptionsKeepTheirPitchAndStandCentred) {
    Rig rig;
    rig.plain();
    rig.model.setVisible(rig.model.Kaku, true);
    rig.model.T2.visible = false;
    const QImage img = rig.canvas();

    const double reel = QRectF(pixelRect(rig.model.Waku2[1].r)).center().x();
    const double designed = 1665.0 / kTwipsPerPixel;  // the box as laid out: 111 px
    const QRect reelBox = pixelRect(rig.model.Waku2[1].r);
    const QRect kakuBand(reelBox.left(), pixelRect(rig.model.Kaku.r).top(), reelBox.width(), pixelRect(rig.model.Kaku.r).height());
    const auto [kl, kr] = inkSpan(img, kakuBand, Canvas::kBackdrop);
    ASSERT_GE(kl, 0) << "Kaku not drawn";
    EXPECT_NEAR((kl + kr + 1) / 2.0, reel, 3.0) << "Kaku's ink from " << kl << " to " << kr;
    EXPECT_NEAR(kr - kl + 1, designed, designed * 0.10) << "Kaku's ink width";

    const double disc = QRectF(pixelRect(rig.model.T2.r)).center().x();
    // The disc's box (the disc itself hidden) holds nothing but the K.
    const QRect tBand = pixelRect(rig.model.T2.r);
    const auto [tl, tr] = inkSpan(img, tBand, Canvas::kBackdrop);
    ASSERT_GE(tl, 0) << "the K not drawn";
    EXPECT_NEAR((tl + tr + 1) / 2.0, disc, 2.0) << "the K's ink from " << tl << " to " << tr;
}

// The faces have no bold style: bold must still show, at every size and at a
// device pixel ratio of 2 (the 80-pixel "K" is past the size Qt emboldens).
TEST(Window, BoldCaptionsAreHeavierThanRegularOnesAtEverySize) {
    for (const qreal dpr : {1.0, 2.0}) {
        for (const bool big : {true, false}) {
            Rig rig;
            rig.plain();
            rig.model.T2.visible = false;  // the model has no setter for the lamp: nothing hides it
            Label& l = big ? rig.model.T : rig.model.oyomi;
            const QRect box = pixelRect(l.r);
            auto ink = [&] {
                QImage img(int(703 * dpr), int(666 * dpr), QImage::Format_RGB32);
                img.setDevicePixelRatio(dpr);
                rig.window.canvas().render(&img);
                const QRect device(box.topLeft() * dpr, box.size() * dpr);
                return countNot(img, device, Canvas::kBackdrop);
            };
            const int bold = ink();
            l.font.bold = false;
            const int regular = ink();
            EXPECT_GT(bold, regular * 11 / 10) << l.name << " at " << dpr;
        }
    }
}

// A caption's ink in a box of `img`, in window pixels: each device pixel
// counts by how far its colour has gone from the backdrop (0 to 3 x 255),
// and the sum is divided by the ratio squared.
double inkOf(const QImage& img, const QRect& device, QColor back, qreal dpr) {
    double sum = 0;
    const QRect in = device.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            sum += std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue());
        }
    return sum / 255.0 / (dpr * dpr);
}

// The faces are emboldened by the font engine for the size drawn: a bold
// caption carries the same ink at a device pixel ratio of 1.5 or 2 as at 1,
// small and large, rasterised and drawn as outlines alike.
TEST(Window, BoldCaptionsCarryTheSameInkAtEveryDevicePixelRatio) {
    struct Row {
        const char* name;
        std::function<Label&(Window&)> label;
    };
    const Row rows[] = {
        {"a board caption, 15 px bold", [](Window& w) -> Label& { return w.Date1[5]; }},
        {"the spec line, 15 px bold", [](Window& w) -> Label& { return w.Siyou[0]; }},
        {"a notice title, 29 px bold", [](Window& w) -> Label& { return w.Tai[4]; }},
        {"the title in the display face, 35 px black", [](Window& w) -> Label& { return w.Tai[2]; }},
        {"the read-me link, 21 px bold underlined", [](Window& w) -> Label& { return w.oyomi; }},
        {"確変中 with its rim, 21 px black", [](Window& w) -> Label& { return w.Kaku; }},
        {"the K, 80 px bold", [](Window& w) -> Label& { return w.T; }},
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.plain();
        rig.model.T2.visible = false;  // the K's disc off: its box holds the K alone
        Label& l = row.label(rig.model);
        rig.model.setVisible(l, true);
        const QRect box = pixelRect(l.r);
        auto ink = [&](qreal dpr) {
            QImage img(int(std::ceil(703 * dpr)), int(std::ceil(666 * dpr)), QImage::Format_RGB32);
            img.setDevicePixelRatio(dpr);
            rig.window.canvas().render(&img);
            const QRect device(QPoint(int(box.left() * dpr), int(box.top() * dpr)),
                               QPoint(int(std::ceil((box.right() + 1) * dpr)) - 1, int(std::ceil((box.bottom() + 1) * dpr)) - 1));
            return inkOf(img, device, Canvas::kBackdrop, dpr);
        };
        const double one = ink(1.0);
        ASSERT_GT(one, 20) << row.name << ": nothing drawn";
        for (const qreal dpr : {1.5, 2.0}) EXPECT_NEAR(ink(dpr) / one, 1.0, 0.10) << row.name << " at " << dpr << ": " << ink(dpr) << " against " << one;
    }
}

// WCAG's relative luminance and contrast ratio.
double luminance(QColor c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// 「確変中」, the only sign of probability-change mode, keeps its yellow and
// reads on every background picture: just outside its yellow strokes the
// pixels contrast with the yellow by 3:1 or more.
TEST(Window, ProbabilityChangeCaptionReadsOnEveryBackground) {
    Rig rig;
    rig.plain();
    rig.model.setVisible(rig.model.Kaku, true);
    EXPECT_EQ(rig.model.Kaku.color, 0xFFFF00u) << "the caption keeps its colour";
    const QRect box = pixelRect(rig.model.Kaku.r).adjusted(-3, -3, 3, 3);
    const QColor yellow(0xFF, 0xFF, 0x00);
    // The strokes: where the caption is yellow on the plain backdrop; their
    // edge, the stroke pixels beside a pixel that is not.
    const QImage plain = rig.canvas();
    auto isYellow = [&](QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() < 60; };
    std::vector<QPoint> edge;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!isYellow(at(plain, x, y))) continue;
            bool outer = false;
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                outer = outer || !isYellow(at(plain, QPoint(x, y) + d));
            if (outer) edge.emplace_back(x, y);
        }
    ASSERT_GT(edge.size(), 100u) << "the caption's strokes";
    int exact = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) exact += at(plain, x, y) == yellow;
    EXPECT_GT(exact, 100) << "the strokes are #FFFF00 inside";

    // An edge reads where, within two pixels outside the strokes, there is a
    // pixel that contrasts with the yellow by 3:1.
    for (int k = 0; k < 20; ++k) {
        rig.model.setBackground(rig.model.Image1[k]);
        const QImage img = rig.canvas();
        std::size_t reads = 0;
        for (const QPoint& e : edge) {
            double darkest = 1;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QPoint q = e + QPoint(dx, dy);
                    if (!isYellow(at(plain, q))) darkest = std::min(darkest, luminance(at(img, q)));
                }
            reads += contrast(luminance(yellow), darkest) >= 3.0;
        }
        EXPECT_GE(double(reads) / double(edge.size()), 0.95) << "background " << k << ": " << reads << " of " << edge.size();
    }
}

// Every character of every caption is in the face the caption resolves to,
// so nothing is drawn as a box or in a stray fallback face. The faces ship
// inside the program, so this holds whatever fonts the machine has (the test
// also runs under a font configuration with no Japanese font at all).
TEST(Window, CaptionsResolveToTheEmbeddedFacesThatHoldEveryCharacter) {
    ASSERT_TRUE(registerEmbeddedFonts());
    Rig rig;
    EXPECT_EQ(QFontInfo(qtFont(rig.model.Kaku.font)).family(), QStringLiteral("kd Gothic")) << "the fixed-pitch face";
    std::vector<std::pair<std::string, Font>> texts;
    for (const WidgetRef& ref : rig.model.stacking())
        if (const auto* l = std::get_if<const Label*>(&ref); l && !(*l)->text.empty())
            texts.emplace_back((*l)->text, (*l)->font);
    for (const Button* b : {&rig.model.Start, &rig.model.End, &rig.model.Command1})
        texts.emplace_back(b->caption, b->font);
    for (const auto& [text, font] : texts) {
        const QFont f = qtFont(font);
        const QString family = QFontInfo(f).family();
        EXPECT_TRUE(family.startsWith(QStringLiteral("kd "))) << text << " in " << family.toStdString();
        const QRawFont raw = QRawFont::fromFont(f);
        for (const char32_t ch : QString::fromStdString(text).toUcs4())
            if (ch != U' ') {
                EXPECT_TRUE(raw.supportsCharacter(ch)) << text << " U+" << std::hex << unsigned(ch);
            }
    }
}

TEST(Window, FontSizesArePointsAt96Dpi) {
    struct Case {
        double points;
        int pixels;
    };
    for (Case c : {Case{8.25, 11}, {9.75, 13}, {11.25, 15}, {12, 16}, {15.75, 21}, {21.75, 29}, {26.25, 35}, {60, 80}})
        EXPECT_EQ(pixelSize(c.points), c.pixels) << c.points;
    EXPECT_EQ(qtFont(Font{kGothic, 21.75, true, true}).pixelSize(), 29);
}

// Kaku and the premium lamp's K keep the centre they were laid out with
// instead (on the middle reel and on the disc).
TEST(Window, AutoSizeLabelsKeepTheirCornerAndTakeTheSizeOfTheirText) {
    Rig rig;
    const Window fresh;
    const auto before = shownLabels(fresh);
    const auto after = shownLabels(rig.model);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Label& l = *after[i];
        SCOPED_TRACE(std::string(l.name));
        if (&l == &rig.model.T || &l == &rig.model.Kaku) {
            EXPECT_NEAR(2 * l.r.left + l.r.width, 2 * before[i]->r.left + before[i]->r.width, 2);
        } else {
            EXPECT_EQ(l.r.left, before[i]->r.left);
        }
        EXPECT_EQ(l.r.top, before[i]->r.top);
        if (!l.autoSize) {
            EXPECT_EQ(l.r, before[i]->r);
            continue;
        }
        const QFontMetrics fm(qtFont(l.font));
        EXPECT_GE(l.r.width / kTwipsPerPixel, fm.horizontalAdvance(qt(l.text)));
        EXPECT_EQ(l.r.height / kTwipsPerPixel, fm.height());
    }
}

// Repainting only the changed areas gives the same picture as a full repaint,
// step after step through runs of games with every kind of reach, notice,
// jackpot and background change (seeds picked with `kd --simulate 30`).
TEST(Window, RepaintingTheChangedAreasMatchesAFullRepaint) {
    struct Case {
        std::uint64_t seed;
        Millis until;
    };
    for (const Case c : {Case{29, 221000}, Case{33, 242000}}) {
        SCOPED_TRACE(c.seed);
        Rig rig(c.seed);
        Canvas& canvas = rig.window.canvas();
        QImage kept = rig.canvas();
        rig.machine.clickStart();
        int repaints = 0;
        for (Millis t = 0; t <= c.until; t += 30) {
            rig.machine.runUntil(t);
            QRegion region;
            for (const Rect& r : rig.model.takeDirty()) region += pixelRectOutward(r);
            if (region.isEmpty()) continue;
            {
                QPainter p(&kept);
                canvas.render(&p, region.boundingRect().topLeft(), region);  // the area lands at the offset
            }
            if (++repaints % 5 != 0) continue;  // a full comparison now and then keeps the test quick
            ASSERT_EQ(kept, rig.canvas()) << "at " << t << " ms";
        }
        const auto count = [&](int row) { return std::stoi(rig.model.Date1[row].text); };
        EXPECT_GE(count(row::TotalSpins), 30);
        EXPECT_GE(count(row::PcHits), 2);
        EXPECT_GE(count(row::GroupHits), 1) << "the mini-characters ran";
        EXPECT_GE(count(row::PremiumRing) + count(row::PremiumLamp), 1);
    }
}

// A change in the model reaches the screen through flush(): only its area is
// repainted, and the repaint shows it.
TEST(Window, FlushRepaintsJustTheChangedArea) {
    Rig rig;
    rig.plain();
    rig.window.show();
    QCoreApplication::processEvents();
    Label& spins = rig.model.Date1[row::TotalSpins];
    const QRect box = pixelRectOutward(spins.r);
    const QImage before = rig.canvas();
    const auto paints = rig.window.canvas().paints();

    rig.model.setText(spins, "12345");
    rig.window.canvas().flush();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_GT(rig.window.canvas().paints(), paints);
    EXPECT_TRUE(box.contains(rig.window.canvas().lastPainted().boundingRect()));
    const QImage after = rig.canvas();
    EXPECT_GT(countNot(after, box, Canvas::kBackdrop), countNot(before, box, Canvas::kBackdrop));
    rig.window.hide();
}

TEST(Window, ButtonsStandInFrontOfTheCanvasAtTheirPlaces) {
    Rig rig;
    struct Case {
        QPushButton* button;
        const Button* model;
        const char* caption;
    };
    for (Case c : {Case{&rig.window.startButton(), &rig.model.Start, "Start"},
                   Case{&rig.window.endButton(), &rig.model.End, "End"},
                   Case{&rig.window.command1Button(), &rig.model.Command1, "ホームページ"}}) {
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.button->geometry(), pixelRect(c.model->r));
        EXPECT_EQ(rig.window.childAt(c.button->geometry().center()), c.button) << c.caption;
        EXPECT_EQ(c.button->cursor().shape(), Qt::BitmapCursor) << "the icon pointer";
    }
    EXPECT_EQ(rig.window.startButton().geometry(), QRect(656, 40, 45, 25));
}

TEST(Window, StartDisablesItselfForGoodAndOnlyThenArmsTheTimer) {
    Rig rig;
    rig.window.driver().setPaused(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.window.driver().armed()) << "nothing runs before Start";
    EXPECT_EQ(rig.window.driver().wakeups(), 0u);

    QTest::mouseClick(&rig.window.startButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.window.startButton().isEnabled());
    EXPECT_TRUE(rig.machine.timers().enabled(Stage::Timer8));
    EXPECT_TRUE(rig.window.driver().armed());
    EXPECT_LT(rig.machine.timers().next()->due, 1500 + 1000) << "Timer8 counts from the click";
    rig.window.driver().setPaused(true);
    EXPECT_FALSE(rig.window.driver().armed()) << "a paused driver holds no timer";
}

// The real-time driver on a clock moved by hand: what it arms and what runs.
struct DriverRig {
    Session session{1};
    Window& model = session.window();
    Machine& machine = session.machine();
    std::int64_t wallNs = 0;
    int repaints = 0;
    Driver driver{session, [this] { ++repaints; }, nullptr, [this] { return wallNs; }};
    void wallMs(std::int64_t ms) { wallNs = ms * 1'000'000; }
};

TEST(Driver, HoldsNoTimerUntilStartThenArmsForTheNextDueTick) {
    DriverRig r;
    EXPECT_FALSE(r.driver.armed());
    r.wallMs(5000);
    r.driver.act([&] { r.machine.clickStart(); });
    EXPECT_EQ(r.machine.now(), 5000) << "the click happens at the present virtual time";
    ASSERT_TRUE(r.driver.armed());
    EXPECT_EQ(r.driver.armedForMs(), 1500) << "Timer8's interval";
    EXPECT_EQ(r.repaints, 1);
}

// Every tick runs at its exact virtual time, however late the wake-up; a
// wake-up more than a quarter second of wall time behind holds the clock at
// the due tick (as a pause) instead of racing through what it missed.
TEST(Driver, LateWakeUpsReplayExactlyAndFarBehindTheClockIsHeld) {
    DriverRig r;
    r.driver.act([&] { r.machine.clickStart(); });
    r.wallMs(1512);  // 12 ms late
    r.driver.wake();
    EXPECT_EQ(r.model.Date1[row::TotalSpins].text, "1") << "Timer8 ran";
    EXPECT_EQ(r.driver.armedForMs(), 18) << "the reels step 30 ms after Timer8's own time, 1500";
    auto ticks = r.machine.timers().ticks();
    r.wallMs(1575);  // 45 ms behind the steps due at 1530
    r.driver.wake();
    EXPECT_EQ(r.machine.timers().ticks() - ticks, 6u) << "each reel's two steps, at 1530 and 1560";
    EXPECT_EQ(r.driver.armedForMs(), 15);
    ticks = r.machine.timers().ticks();
    r.wallMs(1790);  // 200 ms behind the steps due at 1590: still caught up
    r.driver.wake();
    EXPECT_EQ(r.machine.timers().ticks() - ticks, 21u) << "seven steps of each reel, 1590 to 1770";
    EXPECT_EQ(r.machine.now(), 1790);
    ticks = r.machine.timers().ticks();
    r.wallMs(2300);  // 500 ms behind the steps due at 1800: held there
    r.driver.wake();
    EXPECT_EQ(r.machine.timers().ticks() - ticks, 3u) << "the three steps due at 1800, none skipped";
    EXPECT_EQ(r.machine.now(), 1800);
    EXPECT_EQ(r.driver.virtualNow(), 1800) << "the clock goes on from the due tick";
    EXPECT_EQ(r.driver.clock().holds(), 1u);
    EXPECT_EQ(r.driver.armedForMs(), 30);
    EXPECT_EQ(r.driver.wakeups(), 4u);
}

TEST(Driver, AWindowRunFollowsTheHeadlessTimelineDespiteLateWakeUps) {
    // Wake-ups 0-7 ms late (as at x8 with whole-ms timers), and now and then
    // one far behind (a frozen process), still give the headless run's ticks
    // at the headless run's times.
    DriverRig r;
    std::vector<std::pair<Millis, Stage>> window, headless;
    QObject::connect(&r.driver, &Driver::ticked, [&](Stage s) { window.emplace_back(r.machine.now(), s); });
    r.driver.act([&] { r.machine.clickStart(); });
    for (int i = 0; i < 4000 && r.driver.armed(); ++i) {
        const int late = i % 8 + (i % 500 == 499 ? 400 : 0);
        r.wallNs += std::int64_t(r.driver.armedForMs() + late) * 1'000'000;
        r.driver.wake();
    }
    Window model;
    SeededRandom random{1};
    SilentCues cues;
    Machine m{model, random, cues};
    m.clickStart();
    m.timers().runUntil(r.machine.now(), [&](Stage s) {
        m(s);
        headless.emplace_back(m.now(), s);
    });
    ASSERT_GT(window.size(), 1000u);
    EXPECT_GE(r.driver.clock().holds(), 7u) << "the frozen moments were held, not skipped";
    EXPECT_EQ(window, headless);
    auto board = [](const Window& w) { return w.Date1[row::Points].text + "/" + w.Date1[row::TotalSpins].text; };
    EXPECT_EQ(board(r.model), board(model));
    EXPECT_EQ(r.machine.ReelStep, m.ReelStep);
}

TEST(Driver, EarlyWakeUpRunsNothingAndWaitsForTheRest) {
    DriverRig r;
    r.driver.act([&] { r.machine.clickStart(); });
    r.wallMs(1499);
    const auto ticks = r.machine.timers().ticks();
    r.driver.wake();
    EXPECT_EQ(r.machine.timers().ticks(), ticks);
    EXPECT_EQ(r.driver.armedForMs(), 1);
}

TEST(Driver, SpeedScalesTheWallTimeAndPauseFreezesTheVirtualTime) {
    DriverRig r;
    r.driver.act([&] { r.machine.clickStart(); });
    r.wallMs(100);
    r.driver.setSpeed(2);
    EXPECT_EQ(r.driver.armedForMs(), 700) << "1400 virtual ms at twice the pace";
    r.wallMs(800);
    EXPECT_EQ(r.driver.virtualNow(), 1500);
    r.driver.setPaused(true);
    EXPECT_FALSE(r.driver.armed());
    r.wallMs(60'000);
    EXPECT_EQ(r.driver.virtualNow(), 1500) << "nothing moves while paused";
    r.driver.setPaused(false);
    r.wallMs(60'010);
    EXPECT_EQ(r.driver.virtualNow(), 1520) << "and it goes on from where it stood";
}

TEST(Window, TheReadMeLinkAndTheHomepageButtonHandTheirDocumentsOver) {
    {
        Rig rig;
        RecordingDesktop& rec = rig.desktop;
        const QRect link = pixelRect(rig.model.oyomi.r);
        QTest::mouseClick(&rig.window.canvas(), Qt::LeftButton, {}, link.center());
        QTest::mouseClick(&rig.window.canvas(), Qt::LeftButton, {}, link.bottomRight() + QPoint(3, 3));
        ASSERT_EQ(rec.opened.size(), 1u) << "a click beside the link does nothing";
        EXPECT_EQ(rec.opened[0], "/opt/kd/お読みくださいk.txt");
        EXPECT_EQ(rig.model.Text1, rec.opened[0]);

        QTest::mouseClick(&rig.window.command1Button(), Qt::LeftButton);
        ASSERT_EQ(rec.opened.size(), 2u);
        EXPECT_EQ(rec.opened[1], homepageAddress("/opt/kd"));
    }
}

TEST(Window, TheIconPointerShowsOverTheReadMeLinkOnly) {
    Rig rig;
    Canvas& canvas = rig.window.canvas();
    const QRect link = pixelRect(rig.model.oyomi.r);
    QMouseEvent over(QEvent::MouseMove, QPointF(link.center()), canvas.mapToGlobal(QPointF(link.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &over);
    EXPECT_EQ(canvas.cursor().shape(), Qt::BitmapCursor);
    QMouseEvent away(QEvent::MouseMove, QPointF(300, 400), canvas.mapToGlobal(QPointF(300, 400)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &away);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

TEST(Window, ThePicturesOfTheWindowAreCompiledIn) {
    Rig rig;
    for (const Picture* p : rig.model.pictures()) {
        const QImage& img = rig.window.pictures().image(p);
        ASSERT_FALSE(img.isNull()) << p->resource;
        EXPECT_EQ(img.size(), QSize(p->width, p->height)) << p->resource;
    }
    EXPECT_FALSE(appIcon().isNull());
}

// At a device pixel ratio of 2 the window keeps its layout and text is drawn
// at the finer resolution, not stretched from a coarse one.
TEST(Window, PaintsAtTwiceTheDevicePixels) {
    Rig rig;
    rig.plain();
    for (const PictureBox& reel : rig.model.Waku) rig.paint(reel.picture, kReel);
    QImage img(703 * 2, 666 * 2, QImage::Format_RGB32);
    img.setDevicePixelRatio(2);
    rig.window.canvas().render(&img);
    const QRect r = pixelRect(rig.model.Waku[0].r);
    EXPECT_EQ(at(img, r.left() * 2, r.center().y() * 2), Canvas::kBorder);
    EXPECT_EQ(at(img, r.left() * 2 + 2, r.center().y() * 2), kReel);

    // Text: the fine rendering has edges that a 2x stretch of the coarse one lacks.
    const QImage coarse = rig.canvas().scaled(703 * 2, 666 * 2);
    const QRect caption = pixelRect(rig.model.Tai[6].r);
    const QRect fine(caption.topLeft() * 2, caption.size() * 2);
    int differing = 0;
    for (int y = fine.top(); y <= fine.bottom(); ++y)
        for (int x = fine.left(); x <= fine.right(); ++x) differing += img.pixel(x, y) != coarse.pixel(x, y);
    EXPECT_GT(differing, 500);
}

}  // namespace
}  // namespace kd::view
