// The player tab, page 1 of the page switcher and the one entry through which the client
// starts playback. It shows one screen at a time, its only child: the idle page, the VOD
// screen or the live screen.
#pragma once

#include "uikit/CocoaBaseViewController.h"

#include <QList>
#include <QPointer>

#include <functional>

class VideoViewController;
class LiveViewController;
class PlaybackPreparation;
class PlayerDefaultViewController;

class PlayerViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    enum Slot : qint64 { Default = 0, Video = 1, Live = 2 };

    PlayerViewController();

    // The current screen when it is of that kind, else nullptr.
    VideoViewController *videoViewController() const;
    PlayerDefaultViewController *playerDefaultViewController() const;
    LiveViewController *liveViewController() const;

    // A new screen of the slot's class, sized to the tab and resizing with it; nullptr
    // for another slot.
    Ptr dynamicCreateController(qint64 index);
    // The shown screen disappears (which stops its playback) and goes; `controller` is shown
    // in its place.
    void switchController(const Ptr &controller);

    void switchDefaultViewController();
    // Plays a video (its id as decimal text) on the VOD screen, made when another screen
    // is shown.
    void switchVideoViewController(const QString &videoId);
    // Plays a live channel's camera on a new live screen unless one is shown.
    void switchLiveViewController(qint64 liveId, qint64 cameraId);

    // What a poster pointed at readied for a click: new screens take it.
    void setPreparation(PlaybackPreparation *preparation);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QList<std::function<Ptr()>> m_controllerClass;
    QPointer<PlaybackPreparation> m_preparation;
};
