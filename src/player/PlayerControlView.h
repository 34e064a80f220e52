// What the VOD and live control bars share: the overlay with back, title, stay-on-top and
// clock at the top, play, definition, volume, panel and full-screen buttons at the bottom,
// their popups, and the window's full screen, whose notifications the bar follows.
#pragma once

#include "player/ControlViewDelegate.h"
#include "player/PlayerDefinitionView.h"
#include "player/PlayerDefinitionViewDelegate.h"
#include "player/PlayerVolumeView.h"
#include "uikit/BaseButton.h"
#include "uikit/WeakDelegate.h"

#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class VideoSource;

class PlayerControlView : public QWidget, public PlayerDefinitionViewDelegate {
    Q_OBJECT
public:
    // The codes the bars send through controlViewClickButton.
    enum ControlButtonTag : qint64 {
        ControlButtonBack = 0,
        ControlButtonPlay = 3,
        ControlButtonNext = 4,
        ControlButtonDefinition = 5,
        ControlButtonVolume = 15,
        ControlButtonStop = 16,
        ControlButtonPanel = 17,
        ControlButtonScrub = 101,
    };
    static constexpr int kPopupGap = 10;
    static constexpr int kClockIntervalMs = 30000;
    static constexpr int kTopStripHeight = 40;
    static constexpr int kBottomStripHeight = 56;
    static inline const QColor kDefinitionHoverColor{248, 142, 27};

    ~PlayerControlView() override;

    ControlViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ControlViewDelegate *delegate) { m_delegate = delegate; }

    // Keeps the list; the first entry with `definition` names the current definition,
    // which the definition button then shows (white, orange under the pointer).
    void setDefineButton(const QList<std::shared_ptr<VideoSource>> &list, qint32 definition);
    void setVideoTitle(const QString &title);
    void setPlayStatus(bool playing);
    // Showing always takes effect; hiding is refused while a knob is dragged.
    void setControlViewHidden(bool hidden);
    virtual bool sliderWork() const;
    virtual void reset();
    // Another video or camera is being asked for: the bar shows nothing of the one before
    // (no title, no definitions, its definition popup closed), so none of its buttons acts
    // on it.
    virtual void forgetVideo();
    void removeDefinitionView();
    void removeVolumeView();

    void backAction();
    void stickAction();
    virtual void playAction();
    void definitionAction();
    void volumeAction();
    void assembleAction();
    void fullAction();
    void loadDefinitionView();
    void loadVolumeView();
    void setStickSelect();
    void setStickNor();
    void setFullScreenStatus(bool fullScreen);
    void timerDidFired();

    void windowWillEnterFullScreen();
    void windowDidEnterFullScreen();
    void windowWillExitFullScreen();
    void windowDidExitFullScreen();

    // A press in the bar's own area: nothing inside the open volume popup, else a double
    // click toggles full screen and a single click closes both popups.
    void mouseDown(const QPoint &point, int clickCount);

    void playerDefinitionView(PlayerDefinitionView *view,
                              const std::shared_ptr<VideoSource> &item) override;

    BaseButton *back() const { return m_back; }
    BaseButton *stick() const { return m_stick; }
    BaseButton *definition() const { return m_definition; }
    BaseButton *play() const { return m_play; }
    BaseButton *volume() const { return m_volume; }
    BaseButton *assemble() const { return m_assemble; }
    BaseButton *full() const { return m_full; }
    QLabel *title() const { return m_title; }
    QLabel *systemTimeText() const { return m_systemTimeText; }
    PlayerDefinitionView *definitionView() const { return m_definitionView; }
    PlayerVolumeView *volumeView() const { return m_volumeView; }
    QTimer *timer() const { return m_timer; }
    bool isStick() const { return m_isStick; }
    QRect beforeRect() const { return m_beforeRect; }
    QString defaultItem() const { return m_defaultItem; }
    const QList<std::shared_ptr<VideoSource>> &defineList() const { return m_defineList; }

    // The clock's time source (the local time unless a test sets another).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Stay-on-top of a window: on is the status level, off the normal level.
    static bool isStatusLevel(const QWidget *window);
    static void setStatusLevel(QWidget *window, bool on);

protected:
    explicit PlayerControlView(QWidget *parent);

    // Builds the controls both bars have and subscribes to the full-screen notifications.
    void buildCommonControls();
    BaseButton *makeButton(const QString &name, const QString &image, const QString &hover);
    void sendClickButton(qint64 code);
    // The window this bar lies in; nothing while the bar is a window of its own.
    QWidget *hostWindow() const;
    virtual void layoutControls();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    QPointer<BaseButton> m_back;
    QPointer<BaseButton> m_stick;
    QPointer<BaseButton> m_definition;
    QPointer<BaseButton> m_play;
    QPointer<BaseButton> m_volume;
    QPointer<BaseButton> m_assemble;
    QPointer<BaseButton> m_full;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_systemTimeText;

private:
    void setDefinitionTitle(const QString &name);
    void placePopup(QWidget *popup, const QWidget *button);
    // Moves the spinner (when there is one) to the middle of the bar at `area`'s size.
    void centreSpinner(const QSizeF &area);

    QPointer<PlayerDefinitionView> m_definitionView;
    QPointer<PlayerVolumeView> m_volumeView;
    QList<std::shared_ptr<VideoSource>> m_defineList;
    QString m_defaultItem;
    QTimer *m_timer = nullptr;
    QRect m_beforeRect;
    bool m_isStick = false;
    WeakDelegate<ControlViewDelegate> m_delegate;
    std::function<QDateTime()> m_clock;
};
