/*
 * Wraps a fin spinner child in a square widget whose side comes from the control size, and passes
 * the animation calls straight to it. isAnimating() asks the child, so there is no second state to
 * keep in step.
 */
#include "uikit/SpinningProgressIndicator.h"

#include "uikit/DVOSpinningProgressIndicator.h"

SpinningProgressIndicator::SpinningProgressIndicator(unsigned controlSize, QWidget *parent)
    : QWidget(parent), m_controlSize(controlSize),
      m_spinner(new DVOSpinningProgressIndicator(this)) {
    const int side = sideForControlSize(controlSize);
    resize(side, side);
    m_spinner->setGeometry(0, 0, side, side);
    m_spinner->setColor(platformGrey());
}

int SpinningProgressIndicator::sideForControlSize(unsigned controlSize) {
    switch (controlSize) {
    case Small:
        return 16;
    case Mini:
        return 10;
    // Regular and any unknown value get 32.
    default:
        return 32;
    }
}

QColor SpinningProgressIndicator::platformGrey() {
    return QColor(128, 128, 128);
}

void SpinningProgressIndicator::startAnimation() {
    m_spinner->startAnimation();
}

void SpinningProgressIndicator::stopAnimation() {
    m_spinner->stopAnimation();
}

bool SpinningProgressIndicator::isAnimating() const {
    return m_spinner->isAnimating();
}
