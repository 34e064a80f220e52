#include "player/QKVideoPlayerLayerView.h"

#include "player/QKPlayer.h"
#include "player/QKPlayerRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {
void *getProcAddress(void *, const char *name) {
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}
} // namespace

QKVideoPlayerLayerView::QKVideoPlayerLayerView(QWidget *parent) : QOpenGLWidget(parent) {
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
    if (context())
        attachRenderer();
    update();
}

void QKVideoPlayerLayerView::setPlayerHidden(bool hidden) {
    if (hidden == m_playerHidden)
        return;
    m_playerHidden = hidden;
    update();
}

void QKVideoPlayerLayerView::initializeGL() {
    attachRenderer();
}

void QKVideoPlayerLayerView::attachRenderer() {
    if (!m_player || m_renderer)
        return;
    makeCurrent();
    m_renderer = m_player->createRenderer(&getProcAddress, nullptr);
    doneCurrent();
    if (!m_renderer)
        return;
    // From the core's thread; the core stops calling once the renderer is deleted,
    // which happens before this view goes away.
    m_renderer->setUpdateCallback([this] {
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    });
    m_renderer->setCoreClosingCallback([this] { dropRenderer(); });
}

void QKVideoPlayerLayerView::dropRenderer() {
    if (!m_renderer)
        return;
    // The core's GL resources are freed in our context.
    const bool haveContext = context() != nullptr;
    if (haveContext)
        makeCurrent();
    m_renderer.reset();
    if (haveContext)
        doneCurrent();
}

void QKVideoPlayerLayerView::paintGL() {
    const qreal ratio = devicePixelRatio();
    const bool newFrame =
        m_renderer &&
        m_renderer->render(defaultFramebufferObject(), int(width() * ratio), int(height() * ratio));
    if (!m_renderer || m_playerHidden) {
        QOpenGLFunctions *f = context()->functions();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
    } else if (newFrame) {
        emit videoFrameDrawn();
    }
}
