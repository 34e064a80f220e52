// What the VOD and live screens of the player tab share: a list panel (related videos or
// cameras) that slides in from the right edge and out again, and a display kept awake from
// the screen's appearance until it disappears.
#pragma once

#include "player/PlaybackPreparation.h"
#include "uikit/CocoaBaseViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class AssembleListViewController;
class DisplaySleepAssertion;
class QVariantAnimation;

class PlayerScreenViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    static constexpr int kSlideMilliseconds = 500;
    static constexpr int kPanelInset = 6;

    PlayerScreenViewController();
    ~PlayerScreenViewController() override;

    // The display stays awake from here...
    void didAppear(QObject *sender) override;
    // ...to here, where an open panel is also closed, without a slide.
    void didDisappear() override;

    // Slides a new panel in from the right edge, vertically centred, to kPanelInset points
    // inside it; the panel appears (and asks for its list) once there. It keeps that place
    // when the window is resized.
    void loadAssembleVC();
    // Slides the panel out past the right edge, then lets it go.
    void removeAssembleVC();
    // Either closes an open panel with a slide.
    void windowWillEnterFullScreen();
    void windowWillExitFullScreen();

    bool animating() const { return m_animating; }
    quint32 assertionSleepID() const;
    // The result of the last create or release of the display assertion (0 = success).
    qint32 sleepSuccess() const;

    // Slides take this many times their length (tests shorten them).
    static void setSlideScale(double scale);

    // What the screen's engine and player view take when they are made (the player tab
    // sets it before the screen's view loads); none: they make their own.
    void setPreparation(PlaybackPreparation *preparation) { m_preparation = preparation; }
    PlaybackPreparation *preparation() const { return m_preparation; }

protected:
    // Subscribes to the window's full-screen notifications.
    void viewDidLoad() override;
    // A black screen view with `content` filling it and following its size.
    static QWidget *makeScreenView(const QString &name, QWidget *content);

    // The panel for what plays now, with this screen as its delegate.
    virtual std::shared_ptr<AssembleListViewController> makeAssembleVC() = 0;
    // Cuts a panel that goes off from this screen.
    virtual void detachAssembleVC(AssembleListViewController &panel) = 0;
    AssembleListViewController *assemblePanel() const { return m_panel.get(); }

private:
    // Moves the panel's left edge to `fromRightEdge` points left of this view's right edge
    // over the slide's length, then runs `done`; a slide under way is replaced.
    void slidePanel(int fromRightEdge, std::function<void()> done);
    void stopSlide();
    void dropPanel();

    std::shared_ptr<AssembleListViewController> m_panel;
    QPointer<QVariantAnimation> m_slide;
    bool m_animating = false;
    DisplaySleepAssertion *m_sleep = nullptr;
    QPointer<PlaybackPreparation> m_preparation;
};
