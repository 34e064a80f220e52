// Shows one media core's video at a time, drawn through OpenGL. The engine hides the
// picture around loading, errors and stops; the GL surface stays alive meanwhile so
// the core can keep handing over frames.
#pragma once

#include "player/QKPlayer.h"

#include <QOpenGLWidget>
#include <QPointer>

#include <atomic>
#include <memory>

class QKPlayerRenderer;

class QKVideoPlayerLayerView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit QKVideoPlayerLayerView(QWidget *parent = nullptr);
    ~QKVideoPlayerLayerView() override;

    // A screen's view kept for the next screen: its player dropped, its place and signals
    // let go, cleared to black and hidden in its window, where it keeps its GL context.
    void setAside();
    // A view with no player yet draws `player` from now on: its renderer is made now, out
    // of sight (or with its GL context, when that is still to come), so a screen that takes
    // the view for that player's engine starts its stream without making one. `player`
    // must have started (making the renderer would wait for it).
    void lendTo(QKPlayer *player);
    // The platform draws OpenGL views (not so the offscreen and minimal ones, which have
    // no windows to compose): elsewhere a screen shows a black place instead of a view.
    static bool platformDraws();

    // Shows `player`, dropping the one shown before.
    void setPlayer(QKPlayer *player);
    QKPlayer *player() const { return m_player; }

    // While hidden the view draws black instead of the video.
    void setPlayerHidden(bool hidden);
    bool isPlayerHidden() const { return m_playerHidden; }
    bool hasRenderer() const { return m_renderer != nullptr; }

    // A view made out of any window waits there until enterPlace() puts it into `place`
    // (which shows black meanwhile), filling it; a place out of sight then is entered
    // right after it next shows. The first OpenGL view to enter a window turns the whole
    // window to OpenGL composition, which takes a while and remakes the window: a screen's
    // view enters once its core opens a stream (see QKVideoPlayer::playOnAVPlayer), so the
    // stream loads meanwhile, and the click that made the screen does not wait for it.
    void waitFor(QWidget *place);
    void enterPlace();
    // A view that draws its player already (its renderer made out of sight) enters with the
    // core's first frame that shows (the picture not hidden) instead: until then its place
    // shows black as the view would, and the window is composed without it while the
    // stream opens.
    void enterPlaceAtFirstFrame();
    // Still out of its place.
    bool isWaiting() const { return m_place && parentWidget() != m_place; }
    // Entering now would not remake the window: its place shows, in a window that composes
    // with OpenGL already (an OpenGL view entered it before).
    bool entersWithoutRemakingItsWindow() const;

signals:
    // A frame the core queued for the view was drawn with the picture shown, or shown for
    // the first time once the picture was hidden no more (what start-up measurements wait
    // for).
    void videoFrameDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void initializeGL() override;
    void paintGL() override;

private:
    void attachRenderer();
    void dropRenderer();
    // mpv asked for a render call (its `request`th): paint, or take the frame undrawn where
    // nothing shows; nothing when a render call was made since it asked.
    void answerFrameRequest(quint64 request);
    // Takes the core's queued frame undrawn.
    void skipFrame();

    QPointer<QKPlayer> m_player;
    // The view's GL context tells the view before it goes (a view taken out of its
    // window loses it), while the renderer made in it can still free its resources there.
    QMetaObject::Connection m_contextGoing;
    std::unique_ptr<QKPlayerRenderer> m_renderer;
    bool m_playerHidden = false;
    // A frame of the core came while the picture was hidden or the view could not paint
    // (drawn black or taken undrawn), and has not been shown since.
    bool m_frameUnseen = false;
    // A paint was asked for to answer the core, and has not come yet.
    bool m_frameRequested = false;
    // The core's render requests so far (counted on its thread), and how many of them the
    // last render call answered.
    std::atomic<quint64> m_frameRequests{0};
    quint64 m_frameRequestsRendered = 0;
    QPointer<QWidget> m_place;
    bool m_enterOnShow = false;
    bool m_enterAtFrame = false;
};
