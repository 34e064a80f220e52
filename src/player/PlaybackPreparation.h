// What a click on a poster will need, readied on this computer while the pointer is on a
// poster: the media library loaded and a media core started, on a thread of its own. Nothing
// is sent anywhere. Owned by the main window's controller and handed to the player tab,
// whose new screens take the core.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class MpvPlayer;
class QKPlayer;
class QWidget;

class PlaybackPreparation : public QObject {
    Q_OBJECT
public:
    // Let go once the pointer has not come onto a poster for this long.
    static constexpr int kKeepMs = 30000;

    // Readies what a click in `window` will need; lets it go when the window hides.
    explicit PlaybackPreparation(QWidget *window, QObject *parent = nullptr);
    ~PlaybackPreparation() override;

    // The pointer came onto a poster: starts a core unless one is readied or under way (or
    // a screen plays, see setScreenShown), and keeps it for kKeepMs more.
    void prepare();
    // Lets go of the core readied and not taken (its start abandoned if it runs).
    void letGo();

    // The player tab shows a screen (true) or its idle page: a click then reuses the
    // screen's own engine, so nothing is readied meanwhile.
    void setScreenShown(bool shown);

    // For a new engine: the core readied (perhaps still starting) when it was made with the
    // current default options; null otherwise (the engine makes its own). Taken once.
    std::unique_ptr<QKPlayer> takeCore();
    // The same, for a caller that may have no preparation.
    static std::unique_ptr<QKPlayer> takeCoreOf(PlaybackPreparation *preparation);

    // For tests.
    MpvPlayer *core() const { return m_core.get(); }
    void setKeepMs(int ms) { m_keep.setInterval(ms); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::unique_ptr<MpvPlayer> m_core;
    QTimer m_keep;
    bool m_screenShown = false;
};
