// A test rig around one engine: a recording delegate, player view and track that all
// write into one log with the scripted media core, so a test reads the whole order of
// calls in one list.
#pragma once

#include "ScriptedPlayer.h"

#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerLayerView.h"
#include "player/QKVideoPlayerTrack.h"

#include <QStringList>

#include <memory>

// The address is handed over inside getTruthUrl itself, so a load goes on to the core before the
// engine's call returns. The log is borrowed and must outlive the track.
class RecordingTrack : public QKVideoPlayerTrack {
public:
    explicit RecordingTrack(QStringList *log) : m_log(log) {}
    QUrl url = QUrl(QStringLiteral("http://127.0.0.1:1/clip.mp4"));
    // When false, the callback is dropped without being called, which leaves a load waiting for
    // its address.
    bool deliverUrl = true;

    void getTruthUrl(TruthUrlCallback callback) override {
        if (deliverUrl)
            callback(url);
    }
    void timerFired() override { m_log->append(QStringLiteral("timerFired")); }
    // Only a set value leaves a line, such as "save 12"; clearing the value with nullopt is passed
    // on to the base class without a trace in the log.
    void setLastDurationWatchedInSeconds(std::optional<double> s) override {
        if (s)
            m_log->append(QStringLiteral("save %1").arg(*s));
        QKVideoPlayerTrack::setLastDurationWatchedInSeconds(s);
    }

private:
    QStringList *m_log;
};

class RecordingView : public QKVideoPlayerViewTemple {
public:
    explicit RecordingView(QStringList *log) : m_log(log) {
        // The layer view is set here so that it is in place before an engine receives the view.
        setPlayerLayerView(new QKVideoPlayerLayerView(this));
    }
    void initVideoView(QKVideoPlayerTrackDelegate *) override {
        m_log->append(QStringLiteral("initVideoView"));
    }
    void freshPlayerState(qint32 o, qint32 n) override {
        m_log->append(QStringLiteral("view %1>%2").arg(o).arg(n));
    }
    void hideControlsIfNecessary() override { m_log->append(QStringLiteral("hideControls")); }
    // Kept whole in notes, so a test can read the payload; the log does not show when one arrived.
    void durationDidLoad(const Notification &n) override { notes.append(n); }
    QList<Notification> notes;

private:
    QStringList *m_log;
};

class RecordingDelegate : public QKVideoPlayerDelegate {
public:
    explicit RecordingDelegate(QStringList *log) : m_log(log) {}
    // Only a change to exactly this state is refused; every other state passes. The question
    // itself is not logged.
    qint32 vetoState = -1;
    bool vetoStart = false;

    bool shouldVideoPlayerChangeStateTo(QKVideoPlayer *, qint32 s) override {
        return s != vetoState;
    }
    // This line carries the new state and the "did" line the old one: a change from 2 to 3 reads
    // "will 3" and "did 2".
    void videoPlayerWillChangeStateTo(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                      qint32 s) override {
        m_log->append(QStringLiteral("will %1").arg(s));
    }
    void videoPlayerDidChangeStateFrom(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                       qint32 o) override {
        m_log->append(QStringLiteral("did %1").arg(o));
    }
    void videoPlayerOldState(QKVideoPlayer *, qint32 o, qint32 n) override {
        m_log->append(QStringLiteral("oldnew %1>%2").arg(o).arg(n));
    }
    bool shouldVideoPlayerStartVideo(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) override {
        return !vetoStart;
    }
    void videoPlayerDidPlayFrame(QKVideoPlayer *, QKVideoPlayerTrackDelegate *, double t,
                                 double last) override {
        m_log->append(QStringLiteral("tick %1/%2").arg(t).arg(last));
    }
    void videoPlayerDidPlayToEnd(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) override {
        m_log->append(QStringLiteral("end"));
    }
    void handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *,
                         const QString &message) override {
        // The test is for a null message, not an empty one: an empty but non-null text still takes
        // the longer form and leaves a trailing space after the code.
        m_log->append(message.isNull() ? QStringLiteral("error %1").arg(code)
                                       : QStringLiteral("error %1 %2").arg(code).arg(message));
    }
    void videoPlayerNotifyTimeOut(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                  quint64 kind) override {
        m_log->append(QStringLiteral("timeout %1").arg(kind));
    }

private:
    QStringList *m_log;
};

// Member order matters. The log comes first because the recorders keep its address, and the engine
// comes last, so it is destroyed first, while the view, track and delegate it was given still
// exist.
struct PlayerRig {
    QStringList log;
    RecordingView view{&log};
    RecordingTrack track{&log};
    RecordingDelegate delegate{&log};
    // The engine owns the core through the unique_ptr made from this pointer; the raw pointer
    // stays only to script it and must not be deleted.
    ScriptedPlayer *core = new ScriptedPlayer(&log);
    QKVideoPlayer engine{&view, std::unique_ptr<QKPlayer>(core)};

    PlayerRig() { engine.setDelegate(&delegate); }

    QKVideoPlayerLayerView *layer() const { return view.playerLayerView(); }

    // Loads the track and lets the core load the asset, with nothing ready yet.
    void loadAsset(double duration = 120) {
        // The track answers at once, so the core should know the opened address by the time
        // loaded() reports it back. With deliverUrl false there is no such address.
        engine.loadVideoWithTrack(&track);
        core->loaded(duration);
    }
    // Loaded and playing at `time` seconds.
    void startPlaying(double time = 12, double duration = 120) {
        loadAsset(duration);
        // Set before ready(), because the engine may ask for the position from within the status
        // callbacks.
        core->time = time;
        core->ready();
    }
    // Hands out the lines so far and empties the log in place, so the recorders' pointers stay
    // good and the next call returns only newer lines.
    QStringList take() { return std::exchange(log, {}); }
};
