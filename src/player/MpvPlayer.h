// The media core over libmpv: one mpv core per engine, events drained on the GUI
// thread through the wakeup callback, mpv's file and playback events mapped onto the
// asset, item and player reports the engine expects.
#pragma once

#include "player/QKPlayer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <mpv/client.h>
class MpvRenderer;

class MpvPlayer : public QKPlayer {
public:
    struct Options {
        // "libmpv" draws through a QKVideoPlayerLayerView (into nothing until the view
        // first appears and makes its renderer); "null" draws nothing.
        QString videoOutput = QStringLiteral("libmpv");
        // Empty: mpv's own choice (a machine without sound plays silently).
        QString audioOutput;
        // mpv's network time-out in seconds; 0 keeps mpv's default.
        double networkTimeoutSeconds = 0;
        // How long the HTTP layer keeps backing off between attempts to resume a
        // dropped connection before it calls the stream ended; 0 keeps mpv's default.
        int reconnectDelayMaxSeconds = 0;
        // mpv writes its own log there, time-stamped by its threads (for measuring); empty:
        // none.
        QString logFile;

        bool operator==(const Options &) const = default;
    };

    // Options every core made from now on gets.
    static void setDefaultOptions(const Options &options);
    static Options defaultOptions();

    // Starts whose threads still run, those of cores dropped before their start ended
    // included (such a thread destroys the core it started).
    static int startsUnderWay();
    // Waits up to `ms` for every start under way to end; false when some still runs. The
    // application's end does it (with a bound of its own), so no start runs on past exit.
    static bool waitForStarts(int ms);
    // Runs first on every start's thread from now on, before the library is loaded (tests
    // hold starts back with it); null for none.
    static void setStartHold(std::function<void()> hold);
    // Cores made and not yet destroyed, started or not (for tests).
    static int coresAlive();

    MpvPlayer();
    explicit MpvPlayer(const Options &options);
    ~MpvPlayer() override;

    void openAsset(const QUrl &url, double startSeconds) override;
    void cancelAsset() override;
    void close() override;
    void play() override;
    void pause() override;
    double rate() const override;
    Status itemStatus() const override { return m_itemStatus; }
    QString itemErrorString() const override { return m_itemError; }
    Status playerStatus() const override { return m_playerStatus; }
    QString playerErrorString() const override { return m_playerError; }
    bool isPlaybackBufferEmpty() const override { return isLoaded() && m_pausedForCache; }
    bool isPlaybackLikelyToKeepUp() const override { return isReady() && !m_pausedForCache; }
    double currentCMTime() const override;
    double currentItemDuration() const override;
    double loadedTimeRangeEnd() const override;
    double observedBitRate() const override;
    void setVolumeRamp(double from, double to, double seconds) override;
    void cancelPendingSeeks() override;
    std::unique_ptr<QKPlayerRenderer> createRenderer(QKPlayerRenderer::FrameSink sink) override;

    const Options &options() const { return m_options; }
    // Waits for the core's start when it is still under way.
    mpv_handle *handle() const { return core(); }
    // The core's start is over (handle() would not wait).
    bool hasStarted() const override;
    void whenStarted(QObject *context, std::function<void()> done) override;

protected:
    void seekExactly(double wholeSeconds, std::function<void(bool)> completion) override;

private:
    // A core's end: counts it out, and has the heap given back once none is left for a while.
    static void coreGone();
    friend class MpvRenderer;
    struct PendingSeek {
        quint64 sequence = 0;
        bool replied = false;
        std::function<void(bool)> completion;
    };

    struct StartedCore {
        mpv_handle *handle = nullptr;
        QString error; // why there is no handle
    };
    // What a core and its start's thread share.
    struct Start;
    // Loads the library when needed and makes and starts a core (on a thread of its own).
    static StartedCore startCore(const Options &options);
    // The core, once its start is over (the first call waits for it); null when it failed
    // (m_coreError says why).
    mpv_handle *core() const;

    // Issues the paused load of `url` from `startSeconds`, its reply tagged `tag`; mpv's
    // error when it refuses.
    int issueLoad(const QUrl &url, double startSeconds, quint64 tag);

    void scheduleDrain();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(const mpv_event &event);
    void handleEndFile(const mpv_event_end_file &ended);
    void handleRestart();
    // A file loaded: its facts are asked for, and its load reported once they are in.
    void queryLoadedFile();
    void takeLoadedFileReply(const mpv_event &event);
    void finishLoadedFile();
    // The end flag: the end is reported once the position it came at is in.
    void askEndPosition();
    void takeEndPosition(const mpv_event &event);
    void reportEnd();
    void tick(bool force);
    void finishSeek(bool finished);
    void resetItem();
    void setPause(bool pause);
    // A restart (the load's first frame, a seek's) is handled once its position is in.
    void askRestartPosition();
    void takeRestartPosition(const mpv_event &event);
    void takeRestartPosition(std::optional<double> position);
    void unregisterRenderer(MpvRenderer *renderer);
    bool drawsThroughRenderer() const;
    // The video goes to the renderer's output (the null output is set by the renderer as it
    // goes).
    void useRendererOutput();
    void showCurrentPicture();
    // Sets a property / runs a command without waiting for the core.
    void setAsync(const char *name, const char *value);
    void commandAsync(const char **args);
    void handleLoadReply(const mpv_event &event);

    Options m_options;
    // The core's start until its outcome is taken; then m_mpv, null when libmpv could not
    // be loaded or started, and m_coreError says why.
    mutable std::shared_ptr<Start> m_start;
    mutable mpv_handle *m_mpv = nullptr;
    mutable QString m_coreError;
    std::atomic<bool> m_drainQueued{false};

    // How far the open item got, in order: nothing open; the load waiting for the core's
    // start; the load issued, its playlist entry not known yet; known; mpv started the entry;
    // the file loaded, its facts asked for; its load reported; its first frame in. The end of
    // the file (m_fileEnded) leaves the phase as it was.
    enum class Phase { Idle, Waiting, Opening, Pending, Started, Querying, Loaded, Ready };
    bool isLoaded() const { return m_phase >= Phase::Loaded; }
    bool isReady() const { return m_phase == Phase::Ready; }

    // The asset: its playlist entry in mpv (from Pending on), and how far it got.
    QUrl m_url;
    // Where the load waiting for the core's start opens its stream.
    double m_waitingStart = 0;
    qint64 m_entryId = 0;
    quint64 m_generation = 0;
    Phase m_phase = Phase::Idle;
    bool m_ended = false;
    bool m_fileEnded = false;
    // Loaded without a fixed duration: its end is never the end of the item.
    bool m_live = false;
    Status m_itemStatus = Status::Unknown;
    Status m_playerStatus = Status::Unknown;
    QString m_itemError;
    QString m_playerError;

    // The facts of a loaded file while they are asked for (Querying).
    struct LoadQuery {
        int answered = 0;
        QString path;
        std::optional<double> duration;
        bool seekable = false;
        qint64 size = -1;
        bool playlist = false;
    };
    LoadQuery m_loadQuery;
    // The first frame came while they were asked for; the file ended while they or a
    // restart's position were.
    bool m_restartWhileQuerying = false;
    std::optional<mpv_event_end_file> m_endWhileQuerying;

    // Observed properties.
    bool m_pause = true;
    bool m_reportedPause = true;
    bool m_pausedForCache = false;
    // A stall holds the rate at 0 until play() or until the stall's end was reported,
    // as the platform's stalled player does.
    bool m_stalled = false;
    double m_timePos = NAN;
    double m_duration = NAN;
    double m_cacheTime = 0;
    qint64 m_cacheSpeed = 0;
    // Restarts whose position is still asked for.
    int m_restartAsked = 0;
    // The position at the end flag is asked for.
    bool m_endAsked = false;
    double m_lastTickSecond = NAN;

    // An audio filter of ours is set on the core (it belongs to the open item).
    bool m_volumeRampSet = false;

    std::optional<PendingSeek> m_pendingSeek;
    quint64 m_seekSequence = 0;

    std::vector<MpvRenderer *> m_renderers;
    // A renderer came while the item loaded: its output is set once the item is ready.
    bool m_outputSwitchPending = false;
};
