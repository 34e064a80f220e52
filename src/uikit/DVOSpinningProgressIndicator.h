// The drawn busy indicator: twelve fins round a centre whose brightness runs clockwise, or, in
// determinate mode, a pie that fills up to a value. It starts by itself when it is shown in a
// window and stops when it leaves it.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <thread>

class QTimer;

class DVOSpinningProgressIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFinCount = 12;
    static constexpr int kTickMs = 50;

    explicit DVOSpinningProgressIndicator(QWidget *parent = nullptr);
    ~DVOSpinningProgressIndicator() override;

    // Resets every setting to its default, as a freshly built view has them.
    void awakeFromNib();

    void startAnimation(QObject *sender = nullptr);
    void stopAnimation(QObject *sender = nullptr);
    bool isAnimating() const { return m_isAnimating; }
    // One step of the animation (the timer's tick).
    void updateFrameFromTimer();
    int currentPosition() const { return m_currentPosition; }

    // The platform knows several styles; this view has one.
    void setStyle(int) {}

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    // Stopped, it shows a faint still ring, or nothing when not displayed while stopped.
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool displayed);
    bool usesThreadedAnimation() const { return m_usesThreadedAnimation; }
    void setUsesThreadedAnimation(bool threaded);
    bool isIndeterminate() const { return m_indeterminate; }
    // Turning determinate while spinning stops the spinning.
    void setIsIndeterminate(bool indeterminate);
    void setIndeterminate(bool indeterminate) { m_indeterminate = indeterminate; }
    double currentValue() const { return m_currentValue; }
    // Also switches to determinate mode.
    void setCurrentValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);

    // 0.85 to the power ((fin + position) mod 12): 1 for the leading fin.
    static double alphaValueForPosition(int fin, int position);
    QColor finColor(int fin) const { return m_finColors.value(fin); }

    // Fin geometry for a side of `s`: inner and outer radius and line width.
    static double finInnerRadius(double s) { return 0.234375 * s; }
    static double finOuterRadius(double s) { return 0.421875 * s; }
    static double finWidth(double s) { return 0.0859375 * s; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void actuallyStartAnimation();
    void actuallyStopAnimation();
    void startTickSource();
    void stopTickSource();
    void refillFinColors(double floorAlpha);
    void setVisibleQuietly(bool visible);
    bool inShownWindow() const;

    int m_currentPosition = 0;
    QList<QColor> m_finColors;
    bool m_isAnimating = false;
    QTimer *m_animationTimer = nullptr;
    std::thread m_animationThread;
    std::atomic<bool> m_threadCancelled{false};
    QColor m_color = Qt::black;
    QColor m_backgroundColor = Qt::transparent;
    bool m_drawsBackground = false;
    bool m_displayedWhenStopped = true;
    bool m_usesThreadedAnimation = false;
    bool m_indeterminate = true;
    double m_currentValue = 0;
    double m_maxValue = 100.0;
    bool m_togglingVisibility = false;
};
