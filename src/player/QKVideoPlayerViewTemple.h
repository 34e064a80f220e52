// Base of the VOD and live player views: the hooks the engine and the playback owners
// call, the layer view that shows the video, and the auto-hide tick counter.
#pragma once

#include "platform/NotificationBus.h"

#include <QPointer>
#include <QWidget>

#include "player/QKVideoPlayerLayerView.h"
class QKVideoPlayerTrackDelegate;

class QKVideoPlayerViewTemple : public QWidget {
public:
    explicit QKVideoPlayerViewTemple(QWidget *parent = nullptr);
    ~QKVideoPlayerViewTemple() override;

    // Views built as the design's nib-loaded ones call this once their children exist:
    // it subscribes the view to every duration notification.
    void awakeFromNib();

    virtual void initLoadingView() {}
    virtual void initVideoView(QKVideoPlayerTrackDelegate *) {}
    virtual void freshPlayerState(qint32 /*oldState*/, qint32 /*newState*/) {}
    virtual void durationDidLoad(const Notification &) {}
    virtual void hideControlsIfNecessary() {}
    virtual void layoutSubviews() {}

    QKVideoPlayerLayerView *playerLayerView() const { return m_playerLayerView; }
    void setPlayerLayerView(QKVideoPlayerLayerView *view) { m_playerLayerView = view; }

    bool isControlsEnabled() const { return m_isControlsEnabled; }
    void setIsControlsEnabled(bool value) { m_isControlsEnabled = value; }
    bool isControlsHidden() const { return m_isControlsHidden; }
    void setIsControlsHidden(bool value) { m_isControlsHidden = value; }
    QWidget *view() const { return m_view; }
    void setView(QWidget *view) { m_view = view; }
    qint64 controlHideCountdown() const { return m_controlHideCountdown; }
    void setControlHideCountdown(qint64 value) { m_controlHideCountdown = value; }

protected:
    // Puts the video's layer view into this view and returns it.
    QWidget *createPlayerLayerView();

private:
    void initialize();

    bool m_isControlsEnabled = false;
    bool m_isControlsHidden = false;
    QPointer<QWidget> m_view;
    QPointer<QKVideoPlayerLayerView> m_playerLayerView;
    qint64 m_controlHideCountdown = 0;
    bool m_subscribed = false;
};
