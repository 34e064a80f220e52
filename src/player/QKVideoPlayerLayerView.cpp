#include "player/QKVideoPlayerLayerView.h"

#include "player/QKPlayer.h"
#include "player/QKPlayerRenderer.h"

#include <QEvent>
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
    // The base class destroys the context after this part of the view has gone.
    disconnect(m_contextGoing);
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

void QKVideoPlayerLayerView::waitFor(QWidget *place) {
    if (m_place)
        m_place->removeEventFilter(this);
    m_place = place;
    if (place)
        place->installEventFilter(this);
}

void QKVideoPlayerLayerView::enterPlace() {
    if (!isWaiting())
        return;
    // Entering may remake the window: never while the place is out of sight (the user
    // went on to another page meanwhile), only once it shows again.
    m_enterOnShow = !m_place->isVisible();
    if (m_enterOnShow)
        return;
    setParent(m_place);
    setGeometry(m_place->rect());
    show();
}

bool QKVideoPlayerLayerView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_place && event->type() == QEvent::Resize && !isWaiting())
        setGeometry(m_place->rect());
    // Right after the event that showed it, not inside the showing.
    if (watched == m_place && event->type() == QEvent::Show && m_enterOnShow)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_enterOnShow)
                    enterPlace();
            },
            Qt::QueuedConnection);
    return QOpenGLWidget::eventFilter(watched, event);
}

void QKVideoPlayerLayerView::initializeGL() {
    // Each context of the view (a new one after every change of window): the renderer made
    // in it is freed in it, made current, before it goes. Freed later in no context or
    // another one, the core's textures would stay behind.
    disconnect(m_contextGoing);
    m_contextGoing = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                             &QKVideoPlayerLayerView::dropRenderer, Qt::DirectConnection);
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
