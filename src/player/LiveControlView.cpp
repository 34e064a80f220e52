/*
 * Swaps the play and stop buttons on each click before passing the click on, with both buttons at
 * the same place so that one replaces the other.
 */
#include "player/LiveControlView.h"

#include "uikit/BaseButton.h"

LiveControlView::LiveControlView(QWidget *parent) : PlayerControlView(parent) {
    setObjectName(QStringLiteral("LiveControlView"));
    buildCommonControls();
    m_stop =
        makeButton(QStringLiteral("stop"), QStringLiteral("StopNor"), QStringLiteral("StopHov"));
    connect(m_stop, &QAbstractButton::clicked, this, &LiveControlView::stopAction);
    m_play->hide();
    layoutControls();
}

void LiveControlView::playAction() {
    m_play->hide();
    m_stop->show();
    sendClickButton(ControlButtonPlay);
}

void LiveControlView::stopAction() {
    m_play->show();
    m_stop->hide();
    sendClickButton(ControlButtonStop);
}

void LiveControlView::layoutControls() {
    PlayerControlView::layoutControls();
    // m_stop is null until the constructor has made it, and a layout before that has nothing to
    // move.
    if (m_stop && m_play)
        m_stop->move(m_play->pos());
}
