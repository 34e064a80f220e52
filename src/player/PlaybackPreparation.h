// What a click on a poster will need, readied on this computer while the pointer is on a
// poster: the media library and GL driver loaded, a media core started and a video view
// ready in the window. Nothing is sent anywhere. Owned by the main window's controller and
// handed to the player tab, whose screens take what it holds.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class MpvPlayer;
class QKPlayer;
class QKVideoPlayerLayerView;
class QKVideoPlayerViewTemple;
class QWidget;

class PlaybackPreparation : public QObject {
    Q_OBJECT
public:
    // Let go once the pointer has not come onto a poster, nor a screen gone, for this long.
    static constexpr int kKeepMs = 30000;

    // `window` is where screens show, in `screenArea` (a view readied there takes its size).
    PlaybackPreparation(QWidget *window, QWidget *screenArea, QObject *parent = nullptr);
    ~PlaybackPreparation() override;

    // The pointer came onto a poster: starts what is not under way yet (nothing while a
    // screen plays, see setScreenShown), and keeps it all for kKeepMs more.
    void prepare();
    // Lets go of what was readied and not taken: the core, its start abandoned if it runs,
    // and the spare view with its GL context.
    void letGo();

    // The player tab shows a screen (true) or its idle page: a click then reuses the
    // screen's own engine, so nothing is readied meanwhile.
    void setScreenShown(bool shown);

    // For a new engine: the core readied (perhaps still starting) when it was made with
    // the current default options; null otherwise (the engine makes its own). Taken once.
    std::unique_ptr<QKPlayer> takeCore();
    // For a new player view: the view kept in the window (its GL context made, the readied
    // core's renderer made in it when there is one), out of its place; null when none.
    QKVideoPlayerLayerView *takeView();
    // For a screen's new engine of `view`: the view takes the kept layer view, and the
    // readied core is returned; null without a preparation or a core to take.
    static std::unique_ptr<QKPlayer> equip(PlaybackPreparation *preparation,
                                           QKVideoPlayerViewTemple *view);
    // A screen goes: its player views' layer views are kept as the spare for the next
    // screen (one at most, and only one with a GL context in the shown window); the rest go.
    void keepViewsOf(QWidget *screen);

    // For tests.
    MpvPlayer *core() const { return m_core.get(); }
    QKVideoPlayerLayerView *spare() const;
    void setKeepMs(int ms) { m_keep.setInterval(ms); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window composes with OpenGL and holds the spare, ready to draw.
    void readyWindow();
    // The readied core's renderer is made in the spare, out of sight.
    void lendSpare();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_screenArea;
    std::unique_ptr<MpvPlayer> m_core;
    QPointer<QKVideoPlayerLayerView> m_spare;
    QTimer m_keep;
    bool m_screenShown = false;
};
