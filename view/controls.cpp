#include "view/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <algorithm>
#include <functional>
#include <iostream>

#include "host/shell/commands.h"
#include "sim/gentle.h"
#include "days/keeper.h"
#include "view/days_panel.h"
#include "view/fonts.h"
#include "view/geometry.h"

namespace kd::view {

namespace {
constexpr auto kGentleSetting = "gentleFlashing";
constexpr auto kFitSetting = "fitScreen";
constexpr auto kRecordDaysSetting = "recordDays";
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
    // Laid out at the window's full size; a scaled window scales them too.
    if (const qreal k = qreal(width()) / area().width(); k != 1) p.scale(k, k);
    enum class Mark { NoDevice, Mute, Speed, Pause };
    struct Item {
        double width;
        Mark mark;
    };
    // Laid out from the right: mute, speed, pause.
    std::vector<Item> items;
    QFont font = qtFont(Font{kGothic, 9, true});
    font.setPixelSize(14);
    const QString speed = QStringLiteral("×%1").arg(controls_.speed());
    QFont small = font;
    small.setPixelSize(11);
    const QString noSound = QStringLiteral("音なし no sound");
    // No device says more than muted: it stands in the speaker's place.
    if (controls_.noDevice())
        items.push_back({double(QFontMetrics(small).horizontalAdvance(noSound)) + 2, Mark::NoDevice});
    else if (!controls_.soundOn())
        items.push_back({18, Mark::Mute});
    if (controls_.speed() != 1) items.push_back({double(QFontMetrics(font).horizontalAdvance(speed)) + 2, Mark::Speed});
    if (controls_.paused()) items.push_back({12, Mark::Pause});
    if (items.empty()) return;

    // A dark pill behind them all.
    const double h = area().height();
    double right = area().width() - 1;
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
            case Mark::NoDevice:
                p.setPen(QColor(0xFF, 0xFF, 0xFF));
                p.setFont(small);
                p.drawText(box.adjusted(0, -3, 0, 3), Qt::AlignCenter, noSound);
                break;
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

Controls::Controls(MainWindow& window, Session& session, SystemCues* cues, QObject* parent)
    : QObject(parent), window_(window), session_(session), cues_(cues), model_(session.window()) {
    session_.listen(model_);
    lamp_ = new DataLampPanel(model_, &window_);
    marks_ = new StatusMarks(*this, &window_);
    buildMenu();
    window_.canvas().setPresentation(&shown_);
    setGentle(settings().value(kGentleSetting, false).toBool());
    setFitted(settings().value(kFitSetting, false).toBool());
    // The frame's size is known once the window manager has framed it.
    connect(&window_, &MainWindow::framed, this, [this] { applyScale(); });

    // The lamp hears the machine's events; after a tick that changed it, Qt
    // folds the repaints a batch of ticks asks for into one. A gentle hold
    // can begin or end with no change to the model: its lights are
    // repainted then.
    connect(&window_.driver(), &Driver::ticked, this, [this] {
        if (model_.takeChanged() && lamp_->isVisible()) lamp_->update();
        repaintHeldIfTurned();
    });

    connect(&window_.startButton(), &QPushButton::clicked, this, [this] { refreshMenu(); });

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
    session_.ignore(model_);
    delete lamp_;
    delete marks_;
    delete days_;
}

void Controls::buildMenu() {
    menu_ = std::make_unique<QMenu>();
    // One row per control: what the menu says, its keys (the first is the
    // one shown; "+" is Shift+= on many keyboards), whether it is a switch,
    // and what it does. A row added here is in the menu and works from both
    // windows; --help lists the same keys.
    struct Row {
        QString text;
        QList<QKeySequence> keys;
        bool checkable;
        bool groupEnds;  // a separator follows it in the menu
        std::function<void()> run;
        QAction** keep;
    };
    const Row rows[] = {
        {QStringLiteral("データランプ  Data lamp"), {Qt::Key_D}, true, true,
         [this] { setLampVisible(!lampVisible()); }, &lampAction_},
        {QStringLiteral("一時停止  Pause"), {Qt::Key_Space}, true, false, [this] { setPaused(!paused()); }, &pauseAction_},
        {QString(), {Qt::Key_Plus, Qt::SHIFT | Qt::Key_Plus, Qt::Key_Equal}, false, false, [this] { faster(); },
         &fasterAction_},
        {QString(), {Qt::Key_Minus, Qt::Key_Underscore, Qt::SHIFT | Qt::Key_Underscore}, false, false,
         [this] { slower(); }, &slowerAction_},
        {QStringLiteral("消音  Mute"), {Qt::Key_M}, true, false, [this] { setMuted(!muted()); }, &muteAction_},
        {QStringLiteral("点滅控えめ  Gentle flashing"), {Qt::Key_G}, true, true, [this] { setGentle(!gentle()); },
         &gentleAction_},
        {QStringLiteral("画面に合わせる  Fit the screen"), {Qt::Key_Z}, true, true, [this] { setFitted(!fitted()); },
         &fitAction_},
        {QStringLiteral("お読みください  Read me"), {Qt::Key_F1}, false, false, [this] { openReadme(); }, nullptr},
        {QStringLiteral("終了  Quit"), {Qt::CTRL | Qt::Key_Q}, false, false, [this] { quit(); }, nullptr},
    };
    for (const Row& r : rows) {
        auto* a = new QAction(r.text, this);
        a->setShortcuts(r.keys);
        // Both windows' keys: the shortcut works wherever the focus is in
        // either of them (a held key does not flicker a switch).
        a->setShortcutContext(Qt::WindowShortcut);
        a->setAutoRepeat(false);
        a->setCheckable(r.checkable);
        connect(a, &QAction::triggered, this, r.run);
        window_.addAction(a);
        lamp_->addAction(a);
        menu_->addAction(a);
        if (r.groupEnds) menu_->addSeparator();
        actions_.push_back(a);
        if (r.keep) *r.keep = a;
    }
    refreshMenu();
}

void Controls::refreshMenu() {
    lampAction_->setChecked(lampVisible());
    pauseAction_->setChecked(paused());
    pauseAction_->setEnabled(!session_.window().Start.enabled);
    muteAction_->setChecked(muted_);
    gentleAction_->setChecked(gentle_);
    fitAction_->setChecked(fitted_);
    // Offered where the screen is too small for the window, and to go back.
    fitAction_->setEnabled(fitted_ || window_.fittingScale() < 1);
    if (keeper_) {
        daysAction_->setChecked(days_->isVisible());
        recordAction_->setChecked(keeper_->on());
        // The lamp's line: off, stopped, or a file that was put aside.
        QString line;
        if (!keeper_->on())
            line = QStringLiteral("記録オフ  record off");
        else if (keeper_->state() == DayKeeper::State::Failed)
            line = QStringLiteral("記録停止  record stopped");
        else if (!keeper_->notice().empty())
            line = QStringLiteral("記録: 新しいファイル  new record");
        lamp_->setRecordLine(line);
        if (!keeper_->notice().empty()) lamp_->setToolTip(QString::fromStdString(keeper_->notice()));
    }
    // The speed items say where they go.
    const int up = RealtimeClock::fasterThan(speed()), down = RealtimeClock::slowerThan(speed());
    const bool fastest = up == speed(), slowest = down == speed();
    fasterAction_->setText(fastest ? QStringLiteral("速く  Faster") : QStringLiteral("速く  Faster (×%1)").arg(up));
    slowerAction_->setText(slowest ? QStringLiteral("遅く  Slower") : QStringLiteral("遅く  Slower (×%1)").arg(down));
    fasterAction_->setEnabled(!fastest);
    slowerAction_->setEnabled(!slowest);
}

void Controls::showMenu(QWidget* from, const QPoint& pos) {
    refreshMenu();
    menu_->popup(from->mapToGlobal(pos));
}

void Controls::setSpeed(int factor) {
    if (std::find(kSpeeds.begin(), kSpeeds.end(), factor) == kSpeeds.end()) return;
    window_.driver().setSpeed(factor);
    shown_.setSpeed(factor);
    repaintHeldIfTurned();
    applySound();
    refreshMarks();
}

void Controls::faster() {
    if (const int up = RealtimeClock::fasterThan(speed()); up != speed()) setSpeed(up);
}

void Controls::slower() {
    if (const int down = RealtimeClock::slowerThan(speed()); down != speed()) setSpeed(down);
}

void Controls::setPaused(bool on) {
    // Nothing runs before Start, so there is nothing to pause: Start always
    // starts, as on the page.
    if (on && session_.window().Start.enabled) return;
    window_.driver().setPaused(on);
    if (cues_) cues_->setPaused(on);
    refreshMarks();
    emit pausedChanged(on);
}

void Controls::adopt(QAction* a) {
    a->setShortcutContext(Qt::WindowShortcut);
    a->setAutoRepeat(false);
    window_.addAction(a);
    lamp_->addAction(a);
    actions_.push_back(a);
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
    marks_->setVisible(paused() || speed() != 1 || !soundOn() || noDevice());
    marks_->update();
    refreshMenu();
}

void Controls::setGentle(bool on) {
    if (on != settings().value(kGentleSetting, false).toBool()) settings().setValue(kGentleSetting, on);
    gentle_ = on;
    shown_.setOn(on);
    // Only what is painted changes: the machine's timeline is untouched.
    repaintHeldIfTurned();
    refreshMenu();
}

void Controls::repaintHeldIfTurned() {
    const std::uint32_t now = shown_.holds();
    if (now == heldShown_) return;
    heldShown_ = now;
    for (const Rect& r : shown_.heldAreas()) window_.canvas().updateArea(r);
}

void Controls::setFitted(bool on) {
    if (on != settings().value(kFitSetting, false).toBool()) settings().setValue(kFitSetting, on);
    fitted_ = on;
    applyScale();
    refreshMenu();
}

void Controls::setOwnScale(qreal scale) {
    ownScale_ = scale > 0 ? scale : 1;
    applyScale();
    refreshMenu();
}

void Controls::applyScale() {
    const qreal scale = fitted_ ? std::min(ownScale_, window_.fittingScale()) : ownScale_;
    if (scale == window_.scale()) return;
    window_.setScale(scale);
    marks_->setGeometry(Canvas::scaled(StatusMarks::area(), scale));
    // Placed afresh where it can be all on screen.
    if (window_.isVisible()) window_.centre();
}

bool Controls::lampVisible() const { return lamp_->isVisible(); }

void Controls::setLampVisible(bool on) {
    // Placed afresh each time it opens: the window may have moved since.
    if (on && !lamp_->isVisible()) lamp_->placeBeside(window_);
    lamp_->setVisible(on);
    refreshMenu();
}

bool Controls::recordDaysSetting() { return settings().value(kRecordDaysSetting, true).toBool(); }

void Controls::attachDays(DayKeeper& keeper) {
    keeper_ = &keeper;
    days_ = new DaysPanel(keeper, &window_);
    days_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(days_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { showMenu(days_, p); });
    daysAction_ = new QAction(QStringLiteral("過去のデータ  Previous days"), this);
    daysAction_->setShortcut(Qt::Key_P);
    recordAction_ = new QAction(QStringLiteral("日々の記録  Record days"), this);
    for (QAction* a : {daysAction_, recordAction_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setAutoRepeat(false);
        a->setCheckable(true);
        window_.addAction(a);
        lamp_->addAction(a);
        days_->addAction(a);
    }
    // Beside the data lamp in the menu.
    QAction* after = actions_.size() > 1 ? actions_[1] : nullptr;
    menu_->insertAction(after, daysAction_);
    menu_->insertAction(after, recordAction_);
    menu_->insertSeparator(after);
    actions_.insert(actions_.begin() + 1, {daysAction_, recordAction_});
    connect(daysAction_, &QAction::triggered, this, [this] { setDaysVisible(!days_->isVisible()); });
    connect(recordAction_, &QAction::triggered, this, [this] { setRecordDays(!keeper_->on()); });
    for (QAction* a : lamp_->actions()) days_->addAction(a);
    // What the record says and today's row follow the games.
    connect(&window_.driver(), &Driver::ticked, this, [this] {
        const std::uint64_t games = std::uint64_t(keeper_->book().summary().games);
        if (keeper_->version() == daysSeen_ && games == gamesSeen_) return;
        const bool news = keeper_->version() != daysSeen_;
        daysSeen_ = keeper_->version();
        gamesSeen_ = games;
        if (news) {
            refreshMenu();
            // The one line goes to the terminal too, once.
            if (!keeper_->notice().empty() && keeper_->notice() != toldNotice_) {
                toldNotice_ = keeper_->notice();
                std::cerr << "kd: " << toldNotice_ << '\n';
            }
        }
        days_->refresh();
    });
    refreshMenu();
}

void Controls::setRecordDays(bool on) {
    if (!keeper_) return;
    if (on != recordDaysSetting()) settings().setValue(kRecordDaysSetting, on);
    keeper_->setOn(on);
    refreshMenu();
    days_->refresh();
}

void Controls::setDaysVisible(bool on) {
    if (!days_) return;
    if (on && !days_->isVisible()) {
        // Where the lamp would stand, or beside the lamp when it is shown.
        const QRect lamp = lamp_->frameGeometry();
        if (lamp_->isVisible())
            days_->move(lamp.right() + 9, lamp.top());
        else
            days_->move(window_.frameGeometry().right() + 9, window_.frameGeometry().top());
    }
    days_->setVisible(on);
    refreshMenu();
}

void Controls::openReadme() {
    window_.driver().act([this] { session_.window().Text1 = window_.shell().clickOyomi(); });
}

void Controls::quit() { window_.close(); }

QAction* Controls::actionFor(int key, Qt::KeyboardModifiers mods) const {
    const QKeySequence pressed(QKeyCombination(mods & ~Qt::KeypadModifier, Qt::Key(key)));
    for (QAction* a : actions_)
        if (a->shortcuts().contains(pressed)) return a;
    return nullptr;
}

bool Controls::handleKey(int key, Qt::KeyboardModifiers mods) {
    QAction* a = actionFor(key, mods);
    if (!a) return false;
    if (a->isEnabled()) a->trigger();
    return true;
}

bool Controls::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w->window() != &window_ && w->window() != lamp_)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride) {
        // A button reached with Tab keeps Space: the override tells the
        // shortcuts to leave the key to it.
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && button->hasFocus() && k->key() == Qt::Key_Space) e->accept();
        return false;
    }
    // Here with the keys the shortcuts did not take (a window that is not
    // the active one, as offscreen): the same actions run.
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
    // Held keys would flicker pause and the lamp: the repeats of ours are
    // swallowed, as the shortcuts ignore them.
    if (k->isAutoRepeat()) return actionFor(k->key(), k->modifiers()) != nullptr;
    return handleKey(k->key(), k->modifiers());
}

}  // namespace kd::view
