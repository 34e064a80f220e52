/*
 * Paints either a ring of fins from a cached list of colours or a pie from a value. While it
 * spins, a tick source (a QTimer or a timekeeping thread) leads to updateFrameFromTimer on the
 * main thread, which recolours the fins, asks for a repaint and moves the position on. Starting
 * and stopping pass through actuallyStartAnimation and actuallyStopAnimation, called by the public
 * methods and by show and hide events. A start stops the old source first, so one source at most
 * is running.
 */
#include "uikit/DVOSpinningProgressIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {
constexpr double kStoppedAlpha = 0.15;
}

DVOSpinningProgressIndicator::DVOSpinningProgressIndicator(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    awakeFromNib();
}

DVOSpinningProgressIndicator::~DVOSpinningProgressIndicator() {
    // The thread uses this object, and destroying a joinable std::thread ends the program, so it
    // is joined before the members go.
    m_threadCancelled = true;
    if (m_animationThread.joinable())
        m_animationThread.join();
}

void DVOSpinningProgressIndicator::awakeFromNib() {
    m_currentPosition = 0;
    m_isAnimating = false;
    stopTickSource();
    m_backgroundColor = Qt::transparent;
    m_drawsBackground = false;
    m_displayedWhenStopped = true;
    m_usesThreadedAnimation = false;
    m_indeterminate = true;
    m_currentValue = 0;
    m_maxValue = 100.0;
    // Comes last because it also fills the fin colours, which depend on the position reset above.
    setColor(Qt::black);
}

// At position 0 fin 0 has 1, fin 1 has 0.85 and fin 11 about 0.17; at position 1 the lead passes
// to fin 11, the next one clockwise.
double DVOSpinningProgressIndicator::alphaValueForPosition(int fin, int position) {
    return std::pow(0.85, double((fin + position) % kFinCount));
}

void DVOSpinningProgressIndicator::refillFinColors(double floorAlpha) {
    m_finColors.resize(kFinCount);
    for (int i = 0; i < kFinCount; ++i) {
        QColor c = m_color;
        c.setAlphaF(float(std::max(alphaValueForPosition(i, m_currentPosition), floorAlpha) *
                          m_color.alphaF()));
        m_finColors[i] = c;
    }
}

void DVOSpinningProgressIndicator::setColor(const QColor &color) {
    m_color = color;
    refillFinColors(0);
    update();
}

void DVOSpinningProgressIndicator::setBackgroundColor(const QColor &color) {
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void DVOSpinningProgressIndicator::setDrawsBackground(bool draws) {
    m_drawsBackground = draws;
    update();
}

void DVOSpinningProgressIndicator::setDisplayedWhenStopped(bool displayed) {
    m_displayedWhenStopped = displayed;
    if (!m_isAnimating)
        setVisibleQuietly(displayed);
}

void DVOSpinningProgressIndicator::setUsesThreadedAnimation(bool threaded) {
    if (threaded == m_usesThreadedAnimation)
        return;
    m_usesThreadedAnimation = threaded;
    // The kind of tick source is chosen only at a start, so a running animation is restarted to
    // change it.
    if (m_isAnimating) {
        stopAnimation();
        startAnimation();
    }
}

void DVOSpinningProgressIndicator::setIsIndeterminate(bool indeterminate) {
    m_indeterminate = indeterminate;
    if (!indeterminate && m_isAnimating)
        stopAnimation();
    update();
}

void DVOSpinningProgressIndicator::setCurrentValue(double value) {
    m_indeterminate = false;
    m_currentValue = value;
    update();
}

void DVOSpinningProgressIndicator::setMaxValue(double value) {
    m_maxValue = value;
    update();
}

void DVOSpinningProgressIndicator::startAnimation(QObject *) {
    if (!m_indeterminate || m_isAnimating)
        return;
    actuallyStartAnimation();
}

void DVOSpinningProgressIndicator::stopAnimation(QObject *) {
    actuallyStopAnimation();
}

// A widget without a parent window is its own window() and does not count as shown in one.
bool DVOSpinningProgressIndicator::inShownWindow() const {
    return window() != this && window()->isVisible();
}

void DVOSpinningProgressIndicator::actuallyStartAnimation() {
    actuallyStopAnimation();
    // Set even when no ticks can start yet; the show event starts afresh once the window is
    // visible.
    m_isAnimating = true;
    m_currentPosition = 0;
    if (!m_displayedWhenStopped)
        setVisibleQuietly(true);
    if (!inShownWindow())
        return;
    startTickSource();
}

void DVOSpinningProgressIndicator::actuallyStopAnimation() {
    m_isAnimating = false;
    if (!m_displayedWhenStopped)
        setVisibleQuietly(false);
    stopTickSource();
    update();
}

void DVOSpinningProgressIndicator::startTickSource() {
    if (m_usesThreadedAnimation) {
        m_threadCancelled = false;
        // The thread only keeps time; each tick's state change and drawing are posted
        // to the main thread, which owns the view.
        QPointer<DVOSpinningProgressIndicator> self(this);
        m_animationThread = std::thread([this, self] {
            while (!m_threadCancelled) {
                // Queued with this object as context, so a tick still waiting when the object is
                // destroyed is dropped. The check of m_isAnimating discards one that arrives after
                // a stop.
                QMetaObject::invokeMethod(
                    this,
                    [self] {
                        if (self && self->m_isAnimating)
                            self->updateFrameFromTimer();
                    },
                    Qt::QueuedConnection);
                // The cancel flag is read only between sleeps, so a stop may block its caller for
                // about one tick.
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            }
        });
        return;
    }
    if (!m_animationTimer) {
        m_animationTimer = new QTimer(this);
        m_animationTimer->setInterval(kTickMs);
        connect(m_animationTimer, &QTimer::timeout, this,
                &DVOSpinningProgressIndicator::updateFrameFromTimer);
    }
    m_animationTimer->start();
}

void DVOSpinningProgressIndicator::stopTickSource() {
    if (m_animationThread.joinable()) {
        m_threadCancelled = true;
        m_animationThread.join();
    }
    if (m_animationTimer) {
        delete m_animationTimer;
        m_animationTimer = nullptr;
    }
}

void DVOSpinningProgressIndicator::updateFrameFromTimer() {
    // Colours are computed before the position moves on, so the first tick shows position 0.
    // Twelve ticks of 50 ms make one turn in about 0.6 seconds.
    refillFinColors(m_displayedWhenStopped ? kStoppedAlpha : 0);
    update();
    m_currentPosition = (m_currentPosition + 1) % kFinCount;
}

// The flag keeps showEvent and hideEvent from taking this change for an outside one; without it,
// showing the view during a start would start the animation again from within.
void DVOSpinningProgressIndicator::setVisibleQuietly(bool visible) {
    m_togglingVisibility = true;
    setVisible(visible);
    m_togglingVisibility = false;
}

void DVOSpinningProgressIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_togglingVisibility && inShownWindow())
        actuallyStartAnimation();
}

void DVOSpinningProgressIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!m_togglingVisibility)
        actuallyStopAnimation();
}

void DVOSpinningProgressIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_drawsBackground)
        painter.fillRect(rect(), m_backgroundColor);
    const double s = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // The origin is now the centre of the view and s its shorter side. With s = 32 a fin runs from
    // radius 7.5 to 13.5 and is 2.75 wide.
    if (m_indeterminate) {
        QPen pen;
        pen.setWidthF(finWidth(s));
        pen.setCapStyle(Qt::RoundCap);
        QColor stopped = m_color;
        stopped.setAlphaF(float(kStoppedAlpha * m_color.alphaF()));
        // Fin 0 points straight up and the index grows counter-clockwise; Qt's y grows
        // downwards, so "up" is negative y and counter-clockwise a negative angle.
        for (int i = 0; i < kFinCount; ++i) {
            pen.setColor(m_isAnimating ? m_finColors.value(i) : stopped);
            painter.setPen(pen);
            painter.drawLine(QPointF(0, -finInnerRadius(s)), QPointF(0, -finOuterRadius(s)));
            painter.rotate(-30.0);
        }
        return;
    }
    const double w = 0.01 * s + 1;
    // Leaves room for the outline, half of which lies outside r: with s = 100, w is 2 and r about
    // 46.7, so the ring ends near 47.7, inside the half side of 50.
    const double r = (s - w) / 2.1;
    QPen pen(m_color);
    pen.setWidthF(w);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), r, r);
    // A maximum of 0 gives an empty pie instead of a division by zero. A value of 25 out of 100
    // sweeps -90 degrees, from 12 to 3 o'clock.
    const double fraction = m_maxValue != 0 ? m_currentValue / m_maxValue : 0;
    QPainterPath pie;
    pie.moveTo(0, 0);
    // From 12 o'clock clockwise (Qt's angles grow counter-clockwise on screen).
    pie.arcTo(QRectF(-r, -r, 2 * r, 2 * r), 90.0, -360.0 * fraction);
    pie.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawPath(pie);
}
