#include "view/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QMoveEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "host/shell/commands.h"
#include "view/fonts.h"
#include "view/geometry.h"

namespace kd::view {

namespace {
constexpr int kButtonFrame = 3;  // pixels of bevel and padding each side of a caption
// A button's caption font at the window's full size, and the window's scale.
constexpr const char* kCaptionFontProperty = "kdCaptionFont";
constexpr const char* kScaleProperty = "kdScale";

// A button reached with Tab shows a ring two pixels wide inside its edge, in
// a blue that stands out on the grey face, where the style would draw a
// dotted pixel around the caption.
class FocusRingStyle : public QProxyStyle {
public:
    static constexpr QRgb kRing = 0x0050C8;
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e == PE_FrameFocusRect) return;  // the ring below instead
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
    void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e == CE_PushButtonLabel && drawCaption(o, p, w)) return;
        QProxyStyle::drawControl(e, o, p, w);
        if (e != CE_PushButton || !(o->state & State_HasFocus)) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(QColor(kRing), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(o->rect).adjusted(2, 2, -2, -2));
        p->restore();
    }

private:
    // The caption in device pixels, with the font at the device's own pixel
    // size (and the window's scale), as the canvas draws its labels: the
    // font engine emboldens a glyph for the pixel size it is asked for, so a
    // caption drawn through a scaled painter would carry the ink of its
    // unscaled size and look thin at ratio 1.5 and 2. At ratio 1 and scale 1
    // the style draws it as ever.
    bool drawCaption(const QStyleOption* o, QPainter* p, const QWidget* w) const {
        const auto* b = qstyleoption_cast<const QStyleOptionButton*>(o);
        if (!b || !b->icon.isNull() || b->text.isEmpty()) return false;
        const qreal scale = w ? w->property(kScaleProperty).toReal() : 0;
        const qreal dpr = p->deviceTransform().m11(), k = dpr * (scale > 0 ? scale : 1);
        if (k == 1) return false;
        QRect r = b->rect;
        if (b->state & (State_On | State_Sunken))
            r.translate(proxy()->pixelMetric(PM_ButtonShiftHorizontal, o, w),
                        proxy()->pixelMetric(PM_ButtonShiftVertical, o, w));
        QFont device = w ? w->property(kCaptionFontProperty).value<QFont>() : p->font();
        // Glyphs come in whole pixel sizes: 11 px at ratio 1.5 is 16.5 px,
        // drawn at 17, and the width gives back what the height gained, so
        // the caption keeps its ink (within 3 %) and its room in the button.
        const double exact = device.pixelSize() * k;
        const int size = std::max(1, int(std::lround(exact)));
        const int stretch = device.stretch() > 0 ? device.stretch() : 100;
        device.setPixelSize(size);
        device.setStretch(std::clamp(int(std::lround(stretch * exact / size)), 1, 4000));
        p->save();
        p->scale(1 / dpr, 1 / dpr);
        p->setFont(device);
        const QRect inDevice(int(std::lround(r.x() * dpr)), int(std::lround(r.y() * dpr)), int(std::lround(r.width() * dpr)),
                             int(std::lround(r.height() * dpr)));
        proxy()->drawItemText(p, inDevice, Qt::AlignCenter | Qt::TextShowMnemonic, b->palette, b->state & State_Enabled,
                              b->text, QPalette::ButtonText);
        p->restore();
        return true;
    }
};
}  // namespace

QIcon appIcon() {
    QIcon icon(QStringLiteral(":/icons/kd.ico"));
    // The PNG sizes help where the ICO reader is missing.
    for (int n : {16, 24, 32, 48, 64, 128, 256}) {
        const QString png = QStringLiteral(":/icons/kd-%1.png").arg(n);
        if (QFile::exists(png)) icon.addFile(png, QSize(n, n));
    }
    return icon;
}

QCursor iconCursor() {
    QPixmap pm(QStringLiteral(":/icons/kd-32.png"));
    if (pm.isNull()) pm = QIcon(QStringLiteral(":/icons/kd.ico")).pixmap(32, 32);
    if (pm.isNull()) return QCursor();
    if (pm.width() != 32 || pm.height() != 32) pm = pm.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An icon has no hot spot of its own; it points with its centre.
    return QCursor(pm, 16, 16);
}

MainWindow::MainWindow(Session& session, Shell& shell, QWidget* parent, Driver::Clock clock)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      session_(session),
      shell_(shell) {
    installFontSubstitutes();
    Window& model = session_.window();
    fitAutoSizeLabels(model);

    setWindowTitle(QStringLiteral("kd"));
    setWindowIcon(appIcon());
    setFixedSize(kClientWidthPx, kClientHeightPx);

    pictures_ = std::make_unique<PictureCache>(model);
    // The pictures not on show are decoded while the window waits, one per
    // pass of the event loop, so the first frame comes without them.
    auto* preload = new QTimer(this);
    connect(preload, &QTimer::timeout, this, [this, preload] {
        if (pictures_->decodeNext()) return;
        preload->stop();
        preload->deleteLater();
    });
    preload->start(0);
    canvas_ = new Canvas(model, *pictures_, this);
    canvas_->move(0, 0);
    driver_ = new Driver(session_, [this] { canvas_->flush(); }, this, std::move(clock));

    // Created after the canvas, so they stand in front of it.
    start_ = makeButton(model.Start);
    end_ = makeButton(model.End);
    command1_ = makeButton(model.Command1);

    const QCursor pointer = iconCursor();
    for (QPushButton* b : {start_, end_, command1_}) b->setCursor(pointer);
    canvas_->setLinkCursor(pointer);

    // Buttons take the focus from Tab only, so at start (and after a click)
    // the window has it and the play keys go to the machine.
    for (QPushButton* b : {start_, end_, command1_}) b->setFocusPolicy(Qt::TabFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocus(Qt::OtherFocusReason);

    connect(start_, &QPushButton::clicked, this, [this] {
        driver_->act([this] { session_.clickStart(); });
        // A disabled Start would pass its focus on to End, where the next
        // Space would end the program.
        if (!session_.window().Start.enabled && start_->hasFocus()) setFocus(Qt::OtherFocusReason);
        start_->setEnabled(session_.window().Start.enabled);
    });
    connect(end_, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
    connect(command1_, &QPushButton::clicked, this, [this] { shell_.clickCommand1(); });
    canvas_->onOyomiClicked = [this] { driver_->act([this] { session_.window().Text1 = shell_.clickOyomi(); }); };
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::makeButton(const Button& b) {
    auto* button = new QPushButton(qt(b.caption), this);
    const QRect r = pixelRect(b.r);
    QFont font = qtFont(b.font);
    // A caption wider than its button (the homepage one) is narrowed to fit
    // inside the frame rather than cut off at both ends.
    const int room = r.width() - 2 * kButtonFrame;
    const int advance = QFontMetrics(font).horizontalAdvance(button->text());
    if (advance > room) font.setStretch(std::max(50, 100 * room / advance));
    button->setFont(font);
    button->setProperty(kCaptionFontProperty, font);
    button->setGeometry(r);
    buttonRects_.emplace_back(button, r);
    button->setEnabled(b.enabled);
    static FocusRingStyle* ring = new FocusRingStyle;  // lives as long as the program's buttons
    button->setStyle(ring);
    return button;
}

void MainWindow::centre() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    // The whole window, frame included, once the window manager has framed
    // it; before that the client area alone.
    const QSize outer = frameGeometry().size().expandedTo(size());
    const QRect avail = s->availableGeometry();
    QRect g(QPoint(0, 0), outer);
    g.moveCenter(avail.center());
    // On a screen smaller than the window its top left stays on screen (the
    // caption to drag it by, the board); the buttons on the right may not.
    g.moveLeft(std::max(g.left(), avail.left()));
    g.moveTop(std::max(g.top(), avail.top()));
    centredFor_ = outer;
    move(g.topLeft());
}

void MainWindow::setScale(qreal scale) {
    if (scale <= 0 || scale == canvas_->scale()) return;
    canvas_->setScale(scale);
    setFixedSize(canvas_->size());
    for (auto& [button, full] : buttonRects_) {
        button->setGeometry(Canvas::scaled(full, scale));
        button->setProperty(kScaleProperty, scale);
        button->update();
    }
}

qreal MainWindow::fittingScale() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return 1;
    const QRect avail = s->availableGeometry();
    // The window manager's frame keeps its size at any scale.
    const QSize frame = frameGeometry().size() - size();
    const qreal fit = std::min(qreal(avail.width() - frame.width()) / kClientWidthPx,
                               qreal(avail.height() - frame.height()) / kClientHeightPx);
    if (fit >= 1) return 1;
    return std::max(qreal(0.25), std::floor(fit * 20) / 20);
}

void MainWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // The frame is known only once the window manager has put it on: centre
    // again then, once, for the whole window.
    if (!centredFor_.isEmpty() && frameGeometry().size() != centredFor_ && frameGeometry().size() != size()) {
        centre();
        centredFor_ = QSize();
        emit framed();
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Closing ends the program at once, whatever stage is running.
    e->accept();
    QCoreApplication::exit(0);
}

}  // namespace kd::view
