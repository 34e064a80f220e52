#include "player/PlaybackPreparation.h"

#include "platform/GraphicsDriver.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayerLayerView.h"
#include "player/QKVideoPlayerViewTemple.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {
// The window shows and the application is not going away.
bool isShown(const QWidget *window) {
    return window && window->isVisible() && !QCoreApplication::closingDown();
}
} // namespace

PlaybackPreparation::PlaybackPreparation(QWidget *window, QWidget *screenArea, QObject *parent)
    : QObject(parent), m_window(window), m_screenArea(screenArea) {
    m_keep.setSingleShot(true);
    m_keep.setInterval(kKeepMs);
    connect(&m_keep, &QTimer::timeout, this, &PlaybackPreparation::letGo);
    // The quit lets go while the window and its GL context are still there.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PlaybackPreparation::letGo);
    if (window)
        window->installEventFilter(this);
}

PlaybackPreparation::~PlaybackPreparation() {
    letGo();
}

void PlaybackPreparation::prepare() {
    if (m_screenShown || !isShown(m_window))
        return;
    m_keep.start();
    if (m_core)
        return;
    const MpvPlayer::Options options = MpvPlayer::defaultOptions();
    const bool drawsWithGl =
        options.videoOutput == QLatin1String("libmpv") && QKVideoPlayerLayerView::platformDraws();
    // One thread does it all, the GL driver first: while the loader maps a library no other
    // thread of the process can start a thread, the GUI thread's included.
    m_core = std::make_unique<MpvPlayer>(
        options, drawsWithGl ? std::function<void()>(&GraphicsDriver::load) : nullptr);
    if (!drawsWithGl)
        return;
    m_core->whenStarted(this, [this, core = QPointer<QKPlayer>(m_core.get())] {
        // Taken by a screen or let go meanwhile.
        if (!core || core != m_core.get())
            return;
        readyWindow();
        lendSpare();
    });
}

void PlaybackPreparation::letGo() {
    m_keep.stop();
    m_core.reset();
    delete std::exchange(m_spare, nullptr).data();
}

bool PlaybackPreparation::eventFilter(QObject *watched, QEvent *event) {
    // A hidden window is no place for a click to come from soon.
    if (watched == m_window && event->type() == QEvent::Hide)
        letGo();
    return QObject::eventFilter(watched, event);
}

void PlaybackPreparation::setScreenShown(bool shown) {
    m_screenShown = shown;
}

std::unique_ptr<QKPlayer> PlaybackPreparation::takeCore() {
    if (!m_core || m_core->options() != MpvPlayer::defaultOptions())
        return nullptr;
    return std::move(m_core);
}

QKVideoPlayerLayerView *PlaybackPreparation::takeView() {
    QKVideoPlayerLayerView *view = std::exchange(m_spare, nullptr).data();
    // Readied for a window that has not composed it yet: out of sight till its place shows.
    if (view && view->isVisible() && view->parentWidget() == view->window())
        view->hide();
    return view;
}

std::unique_ptr<QKPlayer> PlaybackPreparation::equip(PlaybackPreparation *preparation,
                                                     QKVideoPlayerViewTemple *view) {
    if (!preparation)
        return nullptr;
    if (view)
        view->adoptPlayerLayerView(preparation->takeView());
    return preparation->takeCore();
}

void PlaybackPreparation::keepViewsOf(QWidget *screen) {
    if (!screen)
        return;
    // Not a meta-object class of its own: found among the widgets by its C++ type.
    for (QWidget *widget : screen->findChildren<QWidget *>()) {
        auto *view = dynamic_cast<QKVideoPlayerViewTemple *>(widget);
        QKVideoPlayerLayerView *layer = view ? view->takePlayerLayerView() : nullptr;
        if (!layer)
            continue;
        // Only a view with a GL context in the shown window saves the next screen anything.
        if (m_spare || !layer->context() || !isShown(m_window) || layer->window() != m_window) {
            delete layer;
            continue;
        }
        layer->setAside();
        m_spare = layer;
        m_keep.start();
    }
}

QKVideoPlayerLayerView *PlaybackPreparation::spare() const {
    return m_spare;
}

void PlaybackPreparation::readyWindow() {
    if (m_spare || !isShown(m_window) || !m_window->windowHandle())
        return;
    // A screen's view is there already: the window composes with OpenGL, or turns to it as
    // that view enters.
    if (!m_window->findChildren<QKVideoPlayerLayerView *>().isEmpty())
        return;
    auto *view = new QKVideoPlayerLayerView(m_window);
    // Beneath the window's content, at the size screens will show it: the frame buffer is
    // made for that size now. At the place's own origin too: a view that moves or changes
    // size while hidden is resized again as it shows, which makes a new frame buffer.
    const bool inWindow =
        m_screenArea && m_screenArea->window() == m_window && !m_screenArea->size().isEmpty();
    view->setGeometry(inWindow ? QRect(QPoint(0, 0), m_screenArea->size())
                               : QRect(m_window->rect().center(), QSize(1, 1)));
    view->lower();
    m_spare = view;
    connect(view, &QOpenGLWidget::frameSwapped, view, [this, view] {
        disconnect(view, &QOpenGLWidget::frameSwapped, nullptr, nullptr);
        if (m_spare == view && view->parentWidget() == view->window())
            view->hide();
    });
    view->show();
}

void PlaybackPreparation::lendSpare() {
    if (m_spare && m_core && m_core->hasStarted())
        m_spare->lendTo(m_core.get());
}
