#include "view/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <algorithm>

#include "host/shell/commands.h"
#include "machine/gentle.h"
#include "view/fonts.h"
#include "view/geometry.h"

namespace kd::view {

namespace {
constexpr auto kGentleSetting = "gentleFlashing";
// ~/.config/kd/kd.conf
QSettings settings() { return QSettings(QStringLiteral("kd"), QStringLiteral("kd")); }
}  // namespace

// ---- the marks ----

StatusMarks::StatusMarks(const Controls& controls, QWidget* parent) : QWidget(parent), controls_(controls) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area());
    hide();
}

QRect StatusMarks::area() { return {kClientWidthPx - 104, kClientHeightPx - 26, 100, 22}; }

namespace {

// A speaker, struck out; grey when only the speed keeps it quiet.
void drawMuteMark(QPainter& p, const QRectF& box, bool muted) {
    const QColor c = muted ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xB0, 0xB0, 0xB0);
    QPainterPath s;
    const double cy = box.center().y();
    s.moveTo(box.left(), cy - 3);
    s.lineTo(box.left() + 4, cy - 3);
    s.lineTo(box.left() + 9, cy - 7);
    s.lineTo(box.left() + 9, cy + 7);
    s.lineTo(box.left() + 4, cy + 3);
    s.lineTo(box.left(), cy + 3);
    s.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(s);
    p.setPen(QPen(muted ? QColor(0xFF, 0x40, 0x40) : c, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(box.left() + 1, cy + 7), QPointF(box.right(), cy - 7));
}

void drawPauseMark(QPainter& p, const QRectF& box) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRect(QRectF(box.left() + 1, box.top() + 1, 3.5, box.height() - 2));
    p.drawRect(QRectF(box.right() - 4.5, box.top() + 1, 3.5, box.height() - 2));
}

}  // namespace

void StatusMarks::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    enum class Mark { Mute, Speed, Pause };
    struct Item {
        double width;
        Mark mark;
    };
    // Laid out from the right: mute, speed, pause.
    std::vector<Item> items;
    QFont font = qtFont(Font{kGothic, 9, true});
    font.setPixelSize(14);
    const QString speed = QStringLiteral("×%1").arg(controls_.speed());
    if (!controls_.soundOn()) items.push_back({18, Mark::Mute});
    if (controls_.speed() != 1) items.push_back({double(QFontMetrics(font).horizontalAdvance(speed)) + 2, Mark::Speed});
    if (controls_.paused()) items.push_back({12, Mark::Pause});
    if (items.empty()) return;

    // A dark pill behind them all.
    const double h = height();
    double right = width() - 1;
    double total = 12;
    for (const Item& i : items) total += i.width + 6;
    total -= 6;
    const QRectF pill(right - total, 0.5, total, h - 1);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(pill, h / 2 - 1, h / 2 - 1);
    right -= 6;
    for (const Item& i : items) {
        const QRectF box(right - i.width, 3, i.width, h - 6);
        switch (i.mark) {
            case Mark::Mute: drawMuteMark(p, box, controls_.muted()); break;
            case Mark::Speed:
                p.setPen(QColor(0xFF, 0xFF, 0xFF));
                p.setFont(font);
                p.drawText(box.adjusted(0, -3, 0, 3), Qt::AlignCenter, speed);
                break;
            case Mark::Pause: drawPauseMark(p, box); break;
        }
        right -= i.width + 6;
    }
}

// ---- the controls ----

Controls::Controls(MainWindow& window, Machine& machine, SystemCues* cues, QObject* parent)
    : QObject(parent), window_(window), machine_(machine), cues_(cues), model_(machine.window()) {
    machine_.listen(model_);
    lamp_ = new DataLampPanel(model_, &window_);
    marks_ = new StatusMarks(*this, &window_);
    buildMenu();
    window_.canvas().shownColor = [this](const Label& l) {
        const auto& tai = machine_.window().Tai;
        if (&l < tai.data() || &l >= tai.data() + tai.size()) return l.color;
        return shownTitleColor(machine_, std::size_t(&l - tai.data()), gentle_);
    };
    setGentle(settings().value(kGentleSetting, false).toBool());

    // The lamp hears the machine's events; after a tick that changed it, Qt
    // folds the repaints a batch of ticks asks for into one.
    connect(&window_.driver(), &Driver::ticked, this, [this] {
        if (model_.takeChanged() && lamp_->isVisible()) lamp_->update();
    });

    window_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&window_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { showMenu(&window_, p); });
    lamp_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lamp_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { showMenu(lamp_, p); });
    // Keys reach the focused widget first; the filter sees them before it, so
    // the play keys work wherever the focus is, except on a button reached
    // with Tab, which keeps Space and Enter.
    qApp->installEventFilter(this);
}

Controls::~Controls() {
    qApp->removeEventFilter(this);
    machine_.ignore(model_);
    delete lamp_;
    delete marks_;
}

void Controls::buildMenu() {
    menu_ = std::make_unique<QMenu>();
    auto add = [&](const QString& text, auto slot, bool checkable = false) {
        QAction* a = menu_->addAction(text);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    lampAction_ = add(QStringLiteral("データランプ  Data lamp\tD"), [this] { setLampVisible(!lampVisible()); }, true);
    menu_->addSeparator();
    pauseAction_ = add(QStringLiteral("一時停止  Pause\tSpace"), [this] { setPaused(!paused()); }, true);
    fasterAction_ = add(QString(), [this] { faster(); });
    slowerAction_ = add(QString(), [this] { slower(); });
    muteAction_ = add(QStringLiteral("消音  Mute\tM"), [this] { setMuted(!muted()); }, true);
    gentleAction_ = add(QStringLiteral("点滅控えめ  Gentle flashing\tG"), [this] { setGentle(!gentle()); }, true);
    menu_->addSeparator();
    add(QStringLiteral("お読みください  Read me\tF1"), [this] { openReadme(); });
    add(QStringLiteral("終了  Quit\tCtrl+Q"), [this] { quit(); });
    refreshMenu();
}

void Controls::refreshMenu() {
    lampAction_->setChecked(lampVisible());
    pauseAction_->setChecked(paused());
    muteAction_->setChecked(muted_);
    gentleAction_->setChecked(gentle_);
    fasterAction_->setText(QStringLiteral("速く  Faster (×%1)\t+").arg(speed()));
    slowerAction_->setText(QStringLiteral("遅く  Slower (×%1)\t-").arg(speed()));
    fasterAction_->setEnabled(speed() != kSpeeds.back());
    slowerAction_->setEnabled(speed() != kSpeeds.front());
}

void Controls::showMenu(QWidget* from, const QPoint& pos) {
    refreshMenu();
    menu_->popup(from->mapToGlobal(pos));
}

void Controls::setSpeed(int factor) {
    if (std::find(kSpeeds.begin(), kSpeeds.end(), factor) == kSpeeds.end()) return;
    window_.driver().setSpeed(factor);
    applySound();
    refreshMarks();
}

void Controls::faster() {
    const auto it = std::find(kSpeeds.begin(), kSpeeds.end(), speed());
    if (it + 1 != kSpeeds.end()) setSpeed(*(it + 1));
}

void Controls::slower() {
    const auto it = std::find(kSpeeds.begin(), kSpeeds.end(), speed());
    if (it != kSpeeds.begin()) setSpeed(*(it - 1));
}

void Controls::setPaused(bool on) {
    window_.driver().setPaused(on);
    if (cues_) cues_->setPaused(on);
    refreshMarks();
}

void Controls::setMuted(bool on) {
    muted_ = on;
    applySound();
    refreshMarks();
}

void Controls::applySound() {
    if (cues_) cues_->setMuted(!soundOn());
}

void Controls::refreshMarks() {
    marks_->setVisible(paused() || speed() != 1 || !soundOn());
    marks_->update();
    refreshMenu();
}

void Controls::setGentle(bool on) {
    if (on != settings().value(kGentleSetting, false).toBool()) settings().setValue(kGentleSetting, on);
    gentle_ = on;
    // Only the title's colours change: the machine's timeline is untouched.
    for (const Label& l : machine_.window().Tai) window_.canvas().update(pixelRectOutward(l.r));
    refreshMenu();
}

bool Controls::lampVisible() const { return lamp_->isVisible(); }

void Controls::setLampVisible(bool on) {
    if (on && !placed_) {
        lamp_->placeBeside(window_);
        placed_ = true;
    }
    lamp_->setVisible(on);
    refreshMenu();
}

void Controls::openReadme() {
    window_.driver().act([this] { machine_.window().Text1 = window_.shell().clickOyomi(); });
}

void Controls::quit() { window_.close(); }

bool Controls::handleKey(int key, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods & Qt::ControlModifier;
    if (mods & (Qt::AltModifier | Qt::MetaModifier)) return false;
    if (ctrl) {
        if (key != Qt::Key_Q) return false;
        quit();
        return true;
    }
    switch (key) {
        case Qt::Key_D: setLampVisible(!lampVisible()); return true;
        case Qt::Key_Space: setPaused(!paused()); return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal: faster(); return true;  // "+" is Shift+= on many keyboards
        case Qt::Key_Minus:
        case Qt::Key_Underscore: slower(); return true;
        case Qt::Key_M: setMuted(!muted()); return true;
        case Qt::Key_G: setGentle(!gentle()); return true;
        case Qt::Key_F1: openReadme(); return true;
        default: return false;
    }
}

bool Controls::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w->window() != &window_ && w->window() != lamp_)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // A button the player reached with Tab works as buttons do: Space (its
    // own key) and Enter click it, Escape hands the keys back to the machine.
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->hasFocus()) {
        switch (k->key()) {
            case Qt::Key_Space: return false;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!k->isAutoRepeat()) button->click();
                return true;
            case Qt::Key_Escape: window_.setFocus(Qt::OtherFocusReason); return true;
            default: break;
        }
    }
    if (k->isAutoRepeat()) {
        // Held keys would flicker pause and the lamp; swallow the repeats of ours.
        return k->key() == Qt::Key_Space || k->key() == Qt::Key_D || k->key() == Qt::Key_M || k->key() == Qt::Key_G;
    }
    return handleKey(k->key(), k->modifiers());
}

}  // namespace kd::view
