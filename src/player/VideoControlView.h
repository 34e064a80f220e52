// The VOD player's control bar, reduced to what its player view pushes into it until the
// full bar with its buttons, slider and popups lands.
#pragma once

#include "player/ControlViewDelegate.h"

#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "uikit/WeakDelegate.h"

#include <QWidget>

class VideoControlView : public QWidget {
    Q_OBJECT
public:
    explicit VideoControlView(QWidget *parent = nullptr);

    ControlViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ControlViewDelegate *delegate) { m_delegate = delegate; }

    void setDefineButton(const ModelValue &sources, qint32 definition);
    void setVideoTitle(const QString &title) { m_title = title; }
    void setNextEnabled(bool enabled) { m_nextEnabled = enabled; }
    void setAssembleEnabled(bool enabled) { m_assembleEnabled = enabled; }
    void setPlayStatus(bool playing) { m_playing = playing; }
    void setPlayTime(double position, double downloadDuration, double duration);
    void setControlViewHidden(bool hidden);
    bool sliderWork() const { return false; }
    void reset();
    void removeDefinitionView() {}
    void removeVolumeView() {}

    QString videoTitle() const { return m_title; }
    ModelValue defineList() const { return m_defineList; }
    qint32 definition() const { return m_definition; }
    bool isNextEnabled() const { return m_nextEnabled; }
    bool isAssembleEnabled() const { return m_assembleEnabled; }
    bool playStatus() const { return m_playing; }
    double currentTime() const { return m_currentTime; }
    double bufferedTime() const { return m_bufferedTime; }
    double totalTime() const { return m_totalTime; }

private:
    WeakDelegate<ControlViewDelegate> m_delegate;
    ModelValue m_defineList;
    qint32 m_definition = 0;
    QString m_title;
    bool m_nextEnabled = false;
    bool m_assembleEnabled = false;
    bool m_playing = false;
    double m_currentTime = 0;
    double m_bufferedTime = 0;
    double m_totalTime = 0;
};
