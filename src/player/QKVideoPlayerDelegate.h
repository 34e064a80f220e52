// The engine's states, time-out kinds and error codes, and the delegate that hears
// every state change, tick, end of item, error and time-out.
#pragma once

#include <QString>
#include <QtGlobal>

class QKVideoPlayer;
class QKVideoPlayerTrackDelegate;

enum QKVideoPlayerState : qint32 {
    QKVideoPlayerStateUnknown = 0,
    QKVideoPlayerStateLoading = 1,
    QKVideoPlayerStatePlaying = 2,
    QKVideoPlayerStatePaused = 3,
    QKVideoPlayerStateSuspend = 4,
    QKVideoPlayerStateSeeking = 5,
    QKVideoPlayerStateDismissed = 6,
    QKVideoPlayerStateError = 7,
};

enum QKVideoPlayerTimeOutKind : quint64 {
    QKVideoPlayerTimeOutLoading = 0,
    QKVideoPlayerTimeOutSeek = 1,
    QKVideoPlayerTimeOutSuspend = 2,
};

enum QKVideoPlayerErrorCode : qint32 {
    QKVideoPlayerErrorLoading = 903,
    QKVideoPlayerErrorPlayer = 905,
    QKVideoPlayerErrorItem = 906,
    QKVideoPlayerErrorPlayToEnd = 907,
};

// Every method is optional: the defaults behave as a delegate that does not answer
// them (a state change or a start is allowed, everything else is ignored).
// Callbacks run on the main thread. A delegate that wants to delete the engine from
// inside a callback uses deleteLater().
class QKVideoPlayerDelegate {
public:
    virtual ~QKVideoPlayerDelegate() = default;

    virtual bool shouldVideoPlayerChangeStateTo(QKVideoPlayer *, qint32 /*state*/) { return true; }
    virtual void videoPlayerWillChangeStateTo(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                              qint32 /*state*/) {}
    virtual void videoPlayerDidChangeStateFrom(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                               qint32 /*oldState*/) {}
    virtual void videoPlayerOldState(QKVideoPlayer *, qint32 /*oldState*/, qint32 /*newState*/) {}
    virtual bool shouldVideoPlayerStartVideo(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) {
        return true;
    }
    virtual void videoPlayerDidPlayFrame(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                         double /*time*/, double /*lastTime*/) {}
    virtual void videoPlayerDidPlayToEnd(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) {}
    // `message` is null when the report carries none.
    virtual void handleErrorCode(qint32 /*code*/, QKVideoPlayerTrackDelegate *,
                                 const QString & /*message*/) {}
    virtual void videoPlayerNotifyTimeOut(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                          quint64 /*kind*/) {}
};
