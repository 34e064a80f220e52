// The page switcher under the top bar: shows one of three pages (Home 0, Player 1,
// Search 2), each created on first use and kept for the run, and remembers the page
// shown before the current one, which gives one step of back (not a stack).
#pragma once

#include "uikit/CocoaBaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class HomeViewController;
class PlaybackPreparation;
class PlayerViewController;
class SearchViewController;

class ContentViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    enum PageType : qint32 { Home = 0, Player = 1, Search = 2, None = 3 };

    // A page class: its name and how to make one.
    struct PageClass {
        QString name;
        std::function<CocoaBaseViewController::Ptr()> create;
    };

    ContentViewController();

    // The slot's page, created (sized to the switcher, not shown) when it has none yet.
    // nullptr for an index outside 0..2.
    CocoaBaseViewController *dynamicCreateController(qint64 index);
    void switchController(CocoaBaseViewController *controller);
    void switchControllerByType(qint64 type);
    void backToBeforeViewController();

    void switchHomeViewController();
    void switchPlayerViewController();
    void switchSearchViewController();

    HomeViewController *homeViewController();
    PlayerViewController *playerViewController();
    SearchViewController *searchViewController();

    // The index itself for 0..2, None for anything else.
    static qint32 contentViewType(qint64 index);
    // The index of the page shown.
    qint32 currentViewController() const { return m_curType; }
    qint32 beforeViewController() const { return m_beforeType; }

    const QList<PageClass> &controllerClass() const { return m_controllerClass; }
    // The page in a slot without creating it.
    CocoaBaseViewController *controllerInSlot(qint64 index) const;

    // Handed to the player page, now or when it is made.
    void setPlaybackPreparation(PlaybackPreparation *preparation);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    qint64 slotOf(const CocoaBaseViewController *controller) const;

    QList<PageClass> m_controllerClass;
    QList<CocoaBaseViewController::Ptr> m_controllers;
    qint32 m_beforeType = None;
    qint32 m_curType = None;
    QPointer<PlaybackPreparation> m_preparation;
};
