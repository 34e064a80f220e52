/*
 * Runs the bar of buttons, title and clock laid over a playing video, with its two popups for
 * definition and volume. A click either acts on the host window (stay on top, full screen) or goes
 * to the delegate as a button code. A full-screen click changes nothing in the bar itself: the
 * will/did notifications that follow swap the controls, save and restore the window's geometry and
 * suspend the stay-on-top state. Popups are made on opening and thrown away on closing, so their
 * pointers being set is what tells that they are open.
 */
#include "player/PlayerControlView.h"

#include "platform/NotificationBus.h"
#include "player/KWBSlider.h"
#include "player/PlayerDefinitionView.h"
#include "player/PlayerVolumeView.h"
#include "player/VideoSource.h"
#include "uikit/BaseButton.h"
#include "uikit/CursorVisibility.h"
#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/VyrotvMacMethod.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

QPixmap image(const QString &name) {
    return ImageRegistry::shared().imageNamed(name);
}

QLabel *makeLabel(QWidget *parent, const QString &name, int pixelSize, Qt::Alignment alignment) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Titles come from outside; as plain text, a title holding "<b>" shows those characters and is
    // not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Clicks on the texts belong to the bar's own area.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Makes no controls: they exist only after buildCommonControls(), which is why the other methods
// check each pointer before use. The clock is a replaceable function that timerDidFired() asks for
// the time.
PlayerControlView::PlayerControlView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_clock = [] { return QDateTime::currentDateTime(); };
}

PlayerControlView::~PlayerControlView() {
    // The popups' links back to the bar go before the bar does.
    if (m_definitionView)
        m_definitionView->setDelegate(nullptr);
}

BaseButton *PlayerControlView::makeButton(const QString &name, const QString &normal,
                                          const QString &hover) {
    auto *button = new BaseButton(this);
    button->setObjectName(name);
    if (!normal.isEmpty())
        button->setImage(image(normal));
    if (!hover.isEmpty())
        button->cell()->setHoverImage(image(hover));
    // The button takes the size of its normal image; when the registry gives no valid size it
    // becomes 24 by 24, so it can still be clicked.
    const QSize size = ImageRegistry::shared().sizeOfImage(normal);
    button->resize(size.isValid() ? size : QSize(24, 24));
    return button;
}

// To be called once: a second call would make a second set of child widgets over the first and
// subscribe the handlers again.
void PlayerControlView::buildCommonControls() {
    m_back = makeButton(QStringLiteral("back"), QStringLiteral("PlayerBackNor"),
                        QStringLiteral("PlayerBackHov"));
    connect(m_back, &QAbstractButton::clicked, this, &PlayerControlView::backAction);
    m_stick = makeButton(QStringLiteral("stick"), QStringLiteral("PlayerStickNor"),
                         QStringLiteral("PlayerStickHov"));
    connect(m_stick, &QAbstractButton::clicked, this, &PlayerControlView::stickAction);

    // This button shows a text instead of an image, so it gets a fixed size. The font set here is
    // the one setDefinitionTitle() reads back for its titles.
    m_definition = new BaseButton(this);
    m_definition->setObjectName(QStringLiteral("definition"));
    QFont font = m_definition->font();
    font.setPixelSize(12);
    m_definition->setFont(font);
    m_definition->resize(52, 22);
    connect(m_definition, &QAbstractButton::clicked, this, &PlayerControlView::definitionAction);

    m_play = makeButton(QStringLiteral("play"), QStringLiteral("PlayerNor"),
                        QStringLiteral("PlayerHov"));
    connect(m_play, &QAbstractButton::clicked, this, &PlayerControlView::playAction);
    m_volume = makeButton(QStringLiteral("volume"), QStringLiteral("PlayerVolumeNor"),
                          QStringLiteral("PlayerVolumeHov"));
    connect(m_volume, &QAbstractButton::clicked, this, &PlayerControlView::volumeAction);
    m_assemble = makeButton(QStringLiteral("assemble"), QStringLiteral("PlayerAssembleNor"),
                            QStringLiteral("PlayerAssembleHov"));
    m_assemble->cell()->setDisableImage(image(QStringLiteral("PlayerAssembleDis")));
    connect(m_assemble, &QAbstractButton::clicked, this, &PlayerControlView::assembleAction);
    m_full = makeButton(QStringLiteral("full"), QStringLiteral("PlayerFullNor"),
                        QStringLiteral("PlayerFullHov"));
    connect(m_full, &QAbstractButton::clicked, this, &PlayerControlView::fullAction);

    m_title = makeLabel(this, QStringLiteral("title"), 14, Qt::AlignLeft);
    m_systemTimeText = makeLabel(this, QStringLiteral("systemTimeText"), 14, Qt::AlignRight);
    m_systemTimeText->hide();

    NotificationBus &bus = NotificationBus::shared();
    // Each handler takes no argument, so the lambda drops the notification and calls the member on
    // this bar.
    auto observe = [&](const char *name, void (PlayerControlView::*handler)()) {
        bus.subscribe(QString::fromLatin1(name), this,
                      [this, handler](const Notification &) { (this->*handler)(); });
    };
    observe(MainWindowAccess::kWillEnterFullScreen, &PlayerControlView::windowWillEnterFullScreen);
    observe(MainWindowAccess::kWillExitFullScreen, &PlayerControlView::windowWillExitFullScreen);
    observe(MainWindowAccess::kDidEnterFullScreen, &PlayerControlView::windowDidEnterFullScreen);
    observe(MainWindowAccess::kDidExitFullScreen, &PlayerControlView::windowDidExitFullScreen);
}

// Places the controls from the bar's current size. The right-hand buttons hang by their right
// edges, so a change of image width does not shift that edge: in a bar 800 wide, full ends at 788,
// assemble at 754, volume at 720 and definition at 684.
void PlayerControlView::layoutControls() {
    const int w = width();
    const int h = height();
    const int row = h - 34; // the bottom row of buttons, 24 points high
    if (m_back)
        m_back->move(10, (kTopStripHeight - m_back->height()) / 2);
    if (m_stick)
        m_stick->move(w - 10 - m_stick->width(), (kTopStripHeight - m_stick->height()) / 2);
    // The title starts right of the back button and stops 90 short of the right edge: 666 wide in
    // a bar of 800. A bar narrower than 134 gives it width 0, not a negative one.
    if (m_title)
        m_title->setGeometry(44, 0, std::max(0, w - 44 - 90), kTopStripHeight);
    if (m_systemTimeText)
        m_systemTimeText->setGeometry(w - 80, 0, 70, kTopStripHeight);
    if (m_play)
        m_play->move(12, row);
    if (m_full)
        m_full->move(w - 12 - m_full->width(), row);
    if (m_assemble)
        m_assemble->move(w - 46 - m_assemble->width(), row);
    if (m_volume)
        m_volume->move(w - 80 - m_volume->width(), row);
    if (m_definition)
        m_definition->move(w - 92 - m_definition->width() - 24, row + 1);
}

void PlayerControlView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutControls();
    // A screen shows its spinner while it is still being built, before the bar has its size.
    centreSpinner(size());
}

void PlayerControlView::paintEvent(QPaintEvent *) {
    // Shades at the top and the bottom so the white controls read over any picture.
    QPainter painter(this);
    QLinearGradient top(0, 0, 0, kTopStripHeight);
    top.setColorAt(0, QColor(0, 0, 0, 150));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRect(0, 0, width(), kTopStripHeight), top);
    const int bottomY = height() - kBottomStripHeight;
    QLinearGradient bottom(0, bottomY, 0, height());
    bottom.setColorAt(0, QColor(0, 0, 0, 0));
    bottom.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(QRect(0, bottomY, width(), kBottomStripHeight), bottom);
    // The definition button's dark plate is painted by the bar itself; children paint after their
    // parent, so the text lands on top of it.
    if (m_definition) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 102));
        painter.drawRoundedRect(QRectF(m_definition->geometry()), 4, 4);
    }
}

// Without a delegate the click is dropped.
void PlayerControlView::sendClickButton(qint64 code) {
    if (auto *d = m_delegate.get())
        d->controlViewClickButton(code);
}

// A bar with no parent is its own window() and gives null, so the window actions never change the
// flags or geometry of the bar itself.
QWidget *PlayerControlView::hostWindow() const {
    QWidget *w = window();
    return w == this ? nullptr : w;
}

// The window's own flag is the truth here, and a null window counts as not on top.
bool PlayerControlView::isStatusLevel(const QWidget *window) {
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Returns early when the flag already has the wanted value, which spares the window a needless
// hide and show.
void PlayerControlView::setStatusLevel(QWidget *window, bool on) {
    if (!window || isStatusLevel(window) == on)
        return;
    // Changing a window's flags hides it: a shown window is shown again, with the same
    // frameless look.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show();
}

// The colour is part of the attributed title, so the normal and the hover look each need a title
// of their own.
void PlayerControlView::setDefinitionTitle(const QString &name) {
    if (!m_definition)
        return;
    const QFont font = m_definition->font();
    m_definition->setAttributedTitle(
        VyrotvMacMethod::attributedStringByTitle(name, Qt::white, font));
    m_definition->cell()->setHoverTitle(
        VyrotvMacMethod::attributedStringByTitle(name, kDefinitionHoverColor, font));
}

// Keeps the list for the popup, which is built only when opened, and takes the name of the first
// entry with this definition. When no entry matches, m_defaultItem keeps its former value and the
// title is set from that.
void PlayerControlView::setDefineButton(const QList<std::shared_ptr<VideoSource>> &list,
                                        qint32 definition) {
    m_defineList = list;
    for (const std::shared_ptr<VideoSource> &entry : list) {
        if (entry && entry->definition().integer() == definition) {
            m_defaultItem = entry->name();
            break;
        }
    }
    setDefinitionTitle(m_defaultItem);
}

void PlayerControlView::setVideoTitle(const QString &title) {
    if (m_title)
        m_title->setText(title);
}

// The image shows what a click will do, not the current state: the pause image while playing, the
// play image otherwise.
void PlayerControlView::setPlayStatus(bool playing) {
    if (!m_play)
        return;
    m_play->setImage(
        image(playing ? QStringLiteral("PlayerPauseNor") : QStringLiteral("PlayerNor")));
    m_play->cell()->setHoverImage(
        image(playing ? QStringLiteral("PlayerPauseHov") : QStringLiteral("PlayerHov")));
    m_play->update();
}

// Showing always works. Hiding is refused while the volume slider is in use, as it would take the
// slider away under the pointer; the request is not kept, so the caller has to ask again.
void PlayerControlView::setControlViewHidden(bool hidden) {
    if (!hidden) {
        setHidden(false);
        return;
    }
    if (!sliderWork())
        setHidden(true);
}

bool PlayerControlView::sliderWork() const {
    return m_volumeView && m_volumeView->slider() && m_volumeView->slider()->isWorking();
}

// Closes both popups but keeps the title and the list of definitions; forgetVideo() is the one
// that clears those.
void PlayerControlView::reset() {
    removeDefinitionView();
    removeVolumeView();
}

void PlayerControlView::forgetVideo() {
    removeDefinitionView();
    m_defineList.clear();
    m_defaultItem.clear();
    setDefinitionTitle(QString());
    setVideoTitle(QString());
}

// The member is cleared first, so anything called from here on sees the popup as closed. The
// deletion is deferred because the popup itself may be the caller, through playerDefinitionView();
// deleting it at once would destroy an object whose method is still running. It is hidden before
// it loses its parent, since a widget without one is a window of its own.
void PlayerControlView::removeDefinitionView() {
    if (!m_definitionView)
        return;
    PlayerDefinitionView *view = m_definitionView;
    m_definitionView = nullptr;
    view->setDelegate(nullptr);
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

void PlayerControlView::removeVolumeView() {
    if (!m_volumeView)
        return;
    PlayerVolumeView *view = m_volumeView;
    m_volumeView = nullptr;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

// The window stops staying on top before the delegate hears of the click, so whatever the delegate
// does next finds an ordinary window.
void PlayerControlView::backAction() {
    if (m_isStick && isStatusLevel(hostWindow()))
        setStatusLevel(hostWindow(), false);
    sendClickButton(ControlButtonBack);
}

// Which way to switch is read from the window's flag, not from m_isStick. m_isStick records the
// user's choice and outlasts full screen, where the flag is taken off for a time.
void PlayerControlView::stickAction() {
    QWidget *window = hostWindow();
    if (!isStatusLevel(window)) {
        setStatusLevel(window, true);
        setStickSelect();
        m_isStick = true;
    } else {
        setStatusLevel(window, false);
        setStickNor();
        m_isStick = false;
    }
}

void PlayerControlView::setStickSelect() {
    if (!m_stick)
        return;
    const QPixmap normal = image(QStringLiteral("PlayerStickSelectNor"));
    m_stick->setImage(normal);
    m_stick->cell()->setHoverImage(image(QStringLiteral("PlayerStickSelectHov")));
    // The size is in logical units: a 48 pixel image with a device pixel ratio of 2 makes a button
    // 24 wide. A missing image leaves the size as it was.
    if (!normal.isNull())
        m_stick->resize(normal.deviceIndependentSize().toSize());
}

void PlayerControlView::setStickNor() {
    if (!m_stick)
        return;
    const QPixmap normal = image(QStringLiteral("PlayerStickNor"));
    m_stick->setImage(normal);
    m_stick->cell()->setHoverImage(image(QStringLiteral("PlayerStickHov")));
    if (!normal.isNull())
        m_stick->resize(normal.deviceIndependentSize().toSize());
}

void PlayerControlView::playAction() {
    sendClickButton(ControlButtonPlay);
}

void PlayerControlView::assembleAction() {
    sendClickButton(ControlButtonPanel);
}

// The button toggles the popup. The delegate is told of the click that opens it, not of the one
// that closes it.
void PlayerControlView::definitionAction() {
    if (m_definitionView) {
        removeDefinitionView();
        return;
    }
    loadDefinitionView();
    sendClickButton(ControlButtonDefinition);
}

void PlayerControlView::volumeAction() {
    if (m_volumeView) {
        removeVolumeView();
        return;
    }
    loadVolumeView();
    sendClickButton(ControlButtonVolume);
}

// Only asks for the switch. The bar's look follows in the windowWill... and windowDid... handlers,
// so a switch started elsewhere ends up in the same state.
void PlayerControlView::fullAction() {
    MainWindowAccess::shared()->toggleFullScreen();
}

void PlayerControlView::placePopup(QWidget *popup, const QWidget *button) {
    // Centred on the button, its bottom edge 10 points above the button's top edge.
    const QRect b = button ? button->geometry() : QRect();
    // A popup 100 wide over a button at x = 600 with width 52 goes to 600 + 26 - 50 = 576.
    const int x = qRound(b.x() + b.width() * 0.5 - popup->width() * 0.5);
    popup->move(x, b.y() - kPopupGap - popup->height());
    // Setting a parent hides a widget, so show() has to come after it; raise() then puts the popup
    // above the bar's buttons.
    popup->setParent(this);
    popup->show();
    popup->raise();
}

// The list and the current name are handed over at this moment; setDefineButton() does not itself
// touch a popup already open.
void PlayerControlView::loadDefinitionView() {
    PlayerDefinitionView *view = PlayerDefinitionView::loadFromNib();
    if (!view)
        return;
    m_definitionView = view;
    view->setDelegate(this);
    view->setContent(m_defineList, m_defaultItem);
    placePopup(view, m_definition);
}

void PlayerControlView::loadVolumeView() {
    PlayerVolumeView *view = PlayerVolumeView::loadFromNib();
    if (!view)
        return;
    m_volumeView = view;
    placePopup(view, m_volume);
}

// A choice closes the popup, and a null item does no more than that. The button shows the new name
// at once, before the delegate is asked to switch.
void PlayerControlView::playerDefinitionView(PlayerDefinitionView *,
                                             const std::shared_ptr<VideoSource> &item) {
    removeDefinitionView();
    if (!item)
        return;
    setDefinitionTitle(item->name());
    if (auto *d = m_delegate.get())
        d->controlViewChoiceDefine(qint32(item->definition().integer()));
}

// The point is in the bar's coordinates, as is the geometry of the popup, its child. Presses
// inside the volume popup are ignored so that using it does not close it. Qt sends an ordinary
// press before a double click, so a double click first closes the popups and then toggles full
// screen.
void PlayerControlView::mouseDown(const QPoint &point, int clickCount) {
    if (m_volumeView && m_volumeView->geometry().contains(point))
        return;
    if (clickCount == 2) {
        fullAction();
    } else if (clickCount == 1) {
        removeVolumeView();
        removeDefinitionView();
    }
}

void PlayerControlView::mousePressEvent(QMouseEvent *event) {
    // Other buttons go to the base class, which ignores the press and so lets it travel on to the
    // parent.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mouseDown(event->position().toPoint(), 1);
}

void PlayerControlView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    mouseDown(event->position().toPoint(), 2);
}

// The area is passed in because it may be a size the bar does not have yet, such as the screen's
// just before full screen. A spinner 32 wide in an area of 1920 goes to x = 944.
void PlayerControlView::centreSpinner(const QSizeF &area) {
    DVOSpinningProgressIndicator *spinner =
        ProgressIndicatorViews::isExistDVOProgressIndicator(this);
    if (!spinner)
        return;
    // Placed from the top left, the corner the spinner keeps while the bar takes that size.
    spinner->move(int(std::lround((area.width() - spinner->width()) * 0.5)),
                  int(std::lround((area.height() - spinner->height()) * 0.5)));
}

// The geometry has to be saved now, while the window still has its normal size;
// windowWillExitFullScreen() gives it back.
void PlayerControlView::windowWillEnterFullScreen() {
    QWidget *window = hostWindow();
    if (window)
        m_beforeRect = window->geometry();
    // The window fills the screen it stands on, which need not be the primary one.
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        centreSpinner(screen->geometry().size());
}

// Stay on top is lifted for the time in full screen, but m_isStick stays true so that
// windowDidExitFullScreen() can put it back.
void PlayerControlView::windowDidEnterFullScreen() {
    if (m_isStick && isStatusLevel(hostWindow()))
        setStatusLevel(hostWindow(), false);
    setFullScreenStatus(true);
}

void PlayerControlView::windowWillExitFullScreen() {
    QWidget *window = hostWindow();
    // The rectangle is valid only if an entry into full screen was seen; otherwise the window
    // keeps the geometry it has.
    if (window && m_beforeRect.isValid())
        window->setGeometry(m_beforeRect);
    centreSpinner(size());
}

void PlayerControlView::windowDidExitFullScreen() {
    QWidget *window = hostWindow();
    if (m_isStick && window && !isStatusLevel(window))
        setStatusLevel(window, true);
    setFullScreenStatus(false);
    // The player hides the pointer over itself in full screen; it comes back on leaving.
    CursorVisibility::unhide(parentWidget());
    CursorVisibility::unhide(this);
}

// Switches the controls between the two modes: full screen hides back and stick and shows the
// clock, and leaving it does the reverse. Repeated calls with the same value are harmless to the
// timer, which is made only when there is none.
void PlayerControlView::setFullScreenStatus(bool fullScreen) {
    if (fullScreen) {
        if (m_back)
            m_back->hide();
        if (m_systemTimeText)
            m_systemTimeText->show();
        // Fills in the time at once; the timer's first tick comes a whole interval later, and
        // until then the label would show an old text or none.
        timerDidFired();
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(kClockIntervalMs);
            connect(m_timer, &QTimer::timeout, this, &PlayerControlView::timerDidFired);
            m_timer->start();
        }
        if (m_full) {
            m_full->setImage(image(QStringLiteral("PlayerExitFullNor")));
            m_full->cell()->setHoverImage(image(QStringLiteral("PlayerExitFullHov")));
        }
        if (m_stick)
            m_stick->hide();
    } else {
        if (m_back)
            m_back->show();
        if (m_systemTimeText)
            m_systemTimeText->hide();
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
        if (m_full) {
            m_full->setImage(image(QStringLiteral("PlayerFullNor")));
            m_full->cell()->setHoverImage(image(QStringLiteral("PlayerFullHov")));
        }
        if (m_stick)
            m_stick->show();
    }
    // The window's change of size can move this button from under the pointer that clicked it, so
    // it is told that the pointer has left.
    if (m_full)
        m_full->mouseExited();
    // Popups are placed only when they open and layoutControls() does not move them, so after the
    // change of size they would stand away from their buttons.
    removeDefinitionView();
    removeVolumeView();
}

// Shows hours and minutes with leading zeros, such as 09:05; the text can lag behind the clock by
// up to one timer interval.
void PlayerControlView::timerDidFired() {
    if (m_systemTimeText)
        m_systemTimeText->setText(m_clock().toString(QStringLiteral("HH:mm")));
}
