// What the VOD and live player views share: the video's layer with a control bar over it,
// the owner they report to, the bar's loading spinner, and the auto-hide: the bar (and, when
// the window covers its screen, the pointer) hides at every fifth quiet tick and a pointer
// move over the view or its bar shows it again.
#pragma once

#include "player/ControlViewDelegate.h"
#include "player/PlayerControlView.h"
#include "player/QKVideoPlayerViewTemple.h"
#include "player/VideoPlayerViewDelegate.h"

#include "uikit/WeakDelegate.h"

#include <QPointer>

class ControlledPlayerView : public QKVideoPlayerViewTemple, public ControlViewDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kQuietTicksBeforeHiding = 5;
    static constexpr double kSpinnerSize = 32;

    ~ControlledPlayerView() override;

    VideoPlayerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(VideoPlayerViewDelegate *delegate) { m_delegate = delegate; }

    void hideControlsIfNecessary() override;
    // The pointer moved over the view or anything on it.
    void mouseMoved();
    void controlViewChoiceDefine(qint32 definition) override;

protected:
    explicit ControlledPlayerView(QWidget *parent);
    // Puts `bar` over the view (the subclass made it as its child) with this view as its
    // delegate, then subscribes the view and starts watching pointer moves.
    void setControlBar(PlayerControlView *bar);
    // The bar's spinner: 32 points, white, no mask; shown at most once.
    void showSpinner();
    void removeSpinner();
    // Sends `event` to the owner, when there is one.
    void sendControlEvent(qint32 event);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_layer = nullptr;
    QPointer<PlayerControlView> m_bar;
    WeakDelegate<VideoPlayerViewDelegate> m_delegate;
};
