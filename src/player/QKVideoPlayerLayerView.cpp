#include "player/QKVideoPlayerLayerView.h"

#include "player/QKPlayer.h"
#include "player/QKPlayerRenderer.h"

#include <QPainter>

#include <utility>

QKVideoPlayerLayerView::QKVideoPlayerLayerView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QKVideoPlayerLayerView::~QKVideoPlayerLayerView() {
    dropRenderer();
}

void QKVideoPlayerLayerView::setPlayer(QKPlayer *player) {
    if (player == m_player)
        return;
    dropRenderer();
    m_player = player;
    m_frame = QImage();
    m_frameUnseen = false;
    update();
    if (!player)
        return;
    if (player->hasStarted())
        attachRenderer();
    else
        player->whenStarted(this, [this, player = QPointer<QKPlayer>(player)] {
            if (player && player == m_player)
                attachRenderer();
        });
}

void QKVideoPlayerLayerView::setPlayerHidden(bool hidden) {
    if (hidden == m_playerHidden)
        return;
    m_playerHidden = hidden;
    // The picture of what was loaded before never shows again.
    if (hidden) {
        m_frame = QImage();
        m_frameUnseen = false;
    }
    update();
}

void QKVideoPlayerLayerView::attachRenderer() {
    if (!m_player || m_renderer)
        return;
    // From the renderer's thread: the frame goes to this view's thread. The renderer (and
    // its thread) goes before the view does, so no frame is posted to a view that went.
    const quint64 renderer = ++m_renderers;
    m_renderer = m_player->createRenderer([this, renderer](const QImage &frame) {
        QMetaObject::invokeMethod(
            this, [this, frame, renderer] { takeFrame(frame, renderer); }, Qt::QueuedConnection);
    });
    if (!m_renderer)
        return;
    m_renderer->setTargetSize(targetSize());
    m_renderer->setCoreClosingCallback([this] { dropRenderer(); });
}

void QKVideoPlayerLayerView::dropRenderer() {
    // Its thread ends here: nothing of it is posted afterwards.
    m_renderer.reset();
}

void QKVideoPlayerLayerView::takeFrame(const QImage &frame, quint64 renderer) {
    // Posted by a renderer dropped since (another player's).
    if (!m_renderer || renderer != m_renderers)
        return;
    m_frame = frame;
    m_frameUnseen = true;
    if (!m_playerHidden)
        update();
}

QSize QKVideoPlayerLayerView::targetSize() const {
    return size() * devicePixelRatio();
}

void QKVideoPlayerLayerView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_renderer)
        m_renderer->setTargetSize(targetSize());
}

void QKVideoPlayerLayerView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_playerHidden || m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Drawn at the view's size already, but for a frame drawn before a resize.
    painter.drawImage(rect(), m_frame);
    if (std::exchange(m_frameUnseen, false))
        emit videoFrameDrawn();
}
