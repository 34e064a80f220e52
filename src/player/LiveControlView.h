// The live player's control bar, reduced to what its player view pushes into it until the
// full bar with its buttons and popups lands.
#pragma once

#include "player/ControlViewDelegate.h"

#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "uikit/WeakDelegate.h"

#include <QWidget>

class LiveControlView : public QWidget {
    Q_OBJECT
public:
    explicit LiveControlView(QWidget *parent = nullptr);

    ControlViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ControlViewDelegate *delegate) { m_delegate = delegate; }

    void setDefineButton(const ModelValue &sources, qint32 definition);
    void setVideoTitle(const QString &title) { m_title = title; }
    void setControlViewHidden(bool hidden) { setHidden(hidden); }
    bool sliderWork() const { return false; }
    void reset() {}
    void removeDefinitionView() {}
    void removeVolumeView() {}

    QString videoTitle() const { return m_title; }
    ModelValue defineList() const { return m_defineList; }
    qint32 definition() const { return m_definition; }

private:
    WeakDelegate<ControlViewDelegate> m_delegate;
    ModelValue m_defineList;
    qint32 m_definition = 0;
    QString m_title;
};
