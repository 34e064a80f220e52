#include "player/PlaybackPreparation.h"

#include "player/CDNDispatchQueue.h"
#include "player/MpvPlayer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PlaybackPreparation::PlaybackPreparation(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window) {
    m_keep.setSingleShot(true);
    m_keep.setInterval(kKeepMs);
    connect(&m_keep, &QTimer::timeout, this, &PlaybackPreparation::letGo);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PlaybackPreparation::letGo);
    if (window)
        window->installEventFilter(this);
}

PlaybackPreparation::~PlaybackPreparation() {
    letGo();
}

void PlaybackPreparation::prepare() {
    if (m_screenShown || !m_window || !m_window->isVisible() || QCoreApplication::closingDown())
        return;
    m_keep.start();
    if (m_core)
        return;
    // The click's dispatch runs on a thread started now, before the library loads: while
    // the loader maps it no thread of the process can start.
    CDNDispatchQueue::readyThread();
    // The core's own thread loads the library: nothing here waits for it.
    m_core = std::make_unique<MpvPlayer>(MpvPlayer::defaultOptions());
}

void PlaybackPreparation::letGo() {
    m_keep.stop();
    m_core.reset();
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
    m_keep.stop();
    return std::move(m_core);
}

std::unique_ptr<QKPlayer> PlaybackPreparation::takeCoreOf(PlaybackPreparation *preparation) {
    return preparation ? preparation->takeCore() : nullptr;
}
