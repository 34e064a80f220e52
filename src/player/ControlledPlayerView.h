// What the VOD and live player views share: the video's layer with a control bar over it, the
// owner they report to, the loading spinner or the failure notice, and the bar's auto-hide.
#pragma once

#include "player/ControlViewDelegate.h"
#include "player/PlaybackFailureNotice.h"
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

    // A new video or camera is being asked for: no notice of an earlier one stays, and the
    // bar forgets the earlier one.
    void initLoadingView() override;
    // Every kQuietTicksBeforeHiding-th quiet tick hides the bar, and the pointer too when the
    // window covers its screen; mouseMoved() shows them again.
    void hideControlsIfNecessary() override;
    // The owner gave the video up for good: the spinner goes and the notice says so, with
    // `code`, until the next load.
    void showPlaybackFailure(qint64 code);
    void removePlaybackFailure();
    PlaybackFailureNotice *playbackFailureNotice() const { return m_failureNotice; }
    // The pointer moved over the view or anything on it.
    void mouseMoved();
    void controlViewChoiceDefine(qint32 definition) override;

protected:
    explicit ControlledPlayerView(QWidget *parent);
    // Puts `bar` over the view (the subclass made it as its child) with this view as its
    // delegate, then subscribes the view and starts watching pointer moves.
    void setControlBar(PlayerControlView *bar);
    // The bar's spinner: 32 points, white, no mask; shown at most once. A load begins:
    // the notice of a failure goes.
    void showSpinner();
    void removeSpinner();
    // Sends `event` to the owner, when there is one.
    void sendControlEvent(qint32 event);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_layer = nullptr;
    QPointer<PlayerControlView> m_bar;
    QPointer<PlaybackFailureNotice> m_failureNotice;
    WeakDelegate<VideoPlayerViewDelegate> m_delegate;
};
