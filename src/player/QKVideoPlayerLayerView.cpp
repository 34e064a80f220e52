#include "player/QKVideoPlayerLayerView.h"

#include "player/QKPlayer.h"
#include "player/QKPlayerRenderer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

#include <utility>

namespace {
void *getProcAddress(void *, const char *name) {
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}
} // namespace

void QKVideoPlayerLayerView::setAside() {
    setPlayer(nullptr);
    waitFor(nullptr);
    m_enterOnShow = false;
    m_enterAtFrame = false;
    m_playerHidden = false;
    m_frameRequested = false;
    disconnect(this, &QKVideoPlayerLayerView::videoFrameDrawn, nullptr, nullptr);
    // Black, so that the next screen never shows this one's last frame.
    if (context()) {
        makeCurrent();
        QOpenGLFunctions *f = context()->functions();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        doneCurrent();
    }
    // Within the same window the view keeps its context.
    QWidget *shownIn = window();
    hide();
    if (shownIn != this)
        setParent(shownIn);
}

void QKVideoPlayerLayerView::lendTo(QKPlayer *player) {
    if (!player || m_player)
        return;
    m_player = player;
    // Without a context yet, initializeGL makes the renderer.
    if (context())
        attachRenderer();
}

bool QKVideoPlayerLayerView::platformDraws() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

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
    // A view out of sight (the spare, waiting for its place) makes its renderer as it enters:
    // made now, it would wait for the core's start on the GUI thread while the screen is
    // still being built.
    if (context() && isVisible())
        attachRenderer();
    update();
}

void QKVideoPlayerLayerView::setPlayerHidden(bool hidden) {
    if (hidden == m_playerHidden)
        return;
    m_playerHidden = hidden;
    // Shown with a frame that came meanwhile: a view waiting for its first frame enters now.
    if (!hidden && m_enterAtFrame && m_frameUnseen)
        enterPlace();
    update();
}

void QKVideoPlayerLayerView::waitFor(QWidget *place) {
    if (m_place)
        m_place->removeEventFilter(this);
    m_place = place;
    m_enterAtFrame = false;
    if (place)
        place->installEventFilter(this);
}

void QKVideoPlayerLayerView::enterPlaceAtFirstFrame() {
    if (!m_renderer) {
        enterPlace();
        return;
    }
    m_enterAtFrame = isWaiting();
}

void QKVideoPlayerLayerView::enterPlace() {
    m_enterAtFrame = false;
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
    // Showing asks its place for a repaint later, after the events already queued: a paint
    // of the window due now (the new screen's first) would go first and the place would be
    // composed again, the overlay over it and the whole window with it, just as the core
    // wants its first frame drawn. Asked for now, it joins the paint that is due.
    QCoreApplication::sendPostedEvents(m_place, QEvent::UpdateLater);
    if (context())
        attachRenderer();
}

bool QKVideoPlayerLayerView::entersWithoutRemakingItsWindow() const {
    if (!isWaiting() || !m_place->isVisible())
        return false;
    const QWindow *shownIn = m_place->window()->windowHandle();
    return shownIn && shownIn->surfaceType() == QSurface::OpenGLSurface;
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
        const quint64 request = ++m_frameRequests;
        QMetaObject::invokeMethod(
            this, [this, request] { answerFrameRequest(request); }, Qt::QueuedConnection);
    });
    m_renderer->setCoreClosingCallback([this] { dropRenderer(); });
}

void QKVideoPlayerLayerView::answerFrameRequest(quint64 request) {
    // The core's video output waits for a render call after each frame it queues (up to
    // 200 ms, then it drops the frame). A view that shows the picture answers with its next
    // paint; one that cannot paint (out of sight, its window not shown) or shows black in
    // its place takes the frame at once undrawn, and draws it once the picture shows. A
    // paint of the hidden picture would only draw black again, and in a window that
    // composes with OpenGL each paint composes the whole window anew. A request a paint
    // answered already (the view's first paint after its renderer was made, say) is not
    // painted again: that paint would draw the same picture and hold the main thread while
    // the stream opens.
    if (request <= m_frameRequestsRendered)
        return;
    // Waiting for its first frame: enters with it, once the picture shows (a frame taken
    // undrawn meanwhile is drawn as it shows).
    if (m_enterAtFrame && !m_playerHidden)
        enterPlace();
    const QWindow *shownIn = window()->windowHandle();
    if (!m_playerHidden && isVisible() && shownIn && shownIn->isExposed()) {
        m_frameRequested = true;
        update();
        return;
    }
    skipFrame();
}

void QKVideoPlayerLayerView::skipFrame() {
    m_frameRequested = false;
    if (!m_renderer || !context())
        return;
    makeCurrent();
    if (m_renderer->skip())
        m_frameUnseen = true;
    doneCurrent();
}

void QKVideoPlayerLayerView::hideEvent(QHideEvent *event) {
    // A paint asked for while shown will not come now.
    if (m_frameRequested)
        skipFrame();
    QOpenGLWidget::hideEvent(event);
}

void QKVideoPlayerLayerView::dropRenderer() {
    m_frameUnseen = false;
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
    m_frameRequested = false;
    const qreal ratio = devicePixelRatio();
    if (m_renderer)
        m_frameRequestsRendered = m_frameRequests.load();
    const bool newFrame =
        m_renderer &&
        m_renderer->render(defaultFramebufferObject(), int(width() * ratio), int(height() * ratio));
    if (!m_renderer || m_playerHidden) {
        // A frame that came while the picture was hidden is seen when it shows.
        m_frameUnseen = m_frameUnseen || newFrame;
        QOpenGLFunctions *f = context()->functions();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
    } else if (newFrame || std::exchange(m_frameUnseen, false)) {
        m_frameUnseen = false;
        emit videoFrameDrawn();
    }
}
