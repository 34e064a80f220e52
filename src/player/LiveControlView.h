// The control bar of the live player: the shared controls with a play and a stop button
// that take turns (stop shows first, as a live stream starts by itself). It has no
// timeline and no keys.
#pragma once

#include "player/PlayerControlView.h"

class LiveControlView : public PlayerControlView {
    Q_OBJECT
public:
    explicit LiveControlView(QWidget *parent = nullptr);

    // Shows stop in place of play, then sends 3.
    void playAction() override;
    // Shows play in place of stop, then sends 16.
    void stopAction();

    BaseButton *stop() const { return m_stop; }

protected:
    void layoutControls() override;

private:
    QPointer<BaseButton> m_stop;
};
