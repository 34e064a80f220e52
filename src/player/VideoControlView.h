// The control bar of the on-demand player: the shared controls plus next, the progress slider
// with its buffer, the elapsed and total time, and the keys, which act whether the bar is
// shown or not.
#pragma once

#include "platform/KeyEventInfo.h"
#include "player/KWBSlider.h"
#include "player/KWBSliderDelegate.h"
#include "player/PlayerControlView.h"

class VideoControlView : public PlayerControlView, public KWBSliderDelegate {
    Q_OBJECT
public:
    static constexpr double kSliderMaximum = 100;
    static constexpr double kKeyStepSeconds = 10;

    explicit VideoControlView(QWidget *parent = nullptr);

    void setNextEnabled(bool enabled);
    void setAssembleEnabled(bool enabled);
    // Position, buffered-up-to position and duration in seconds; nothing at all unless
    // the duration is above 0.
    void setPlayTime(double position, double downloadDuration, double duration);
    bool sliderWork() const override;
    // Disables next and the panel button and closes both popups.
    void reset() override;
    // Also next and the panel button disabled, and the times and the slider back at 0.
    void forgetVideo() override;

    void nextAction();
    // Space plays or pauses unless the user types in the search box. An arrow key, like a
    // drag of the knob, shows the time aimed at and sends ControlButtonScrub; its release, like
    // the knob's, sends the target position in seconds.
    void keyDown(const KeyEventInfo &key);
    void keyUp(const KeyEventInfo &key);
    void sliderChange(KWBSlider *slider) override;
    void sliderFinished(KWBSlider *slider) override;

    // "mm:ss", and "m:ss" with three or more minute digits; minutes never fold into
    // hours (3725 s reads "62:05").
    static QString timeformatFromSeconds(qint32 seconds);
    // Seconds truncated toward zero, kept within the 32-bit range (a value that is not
    // a number gives 0).
    static qint32 truncatedSeconds(double seconds);

    BaseButton *next() const { return m_next; }
    KWBSlider *slider() const { return m_slider; }
    QLabel *timeText() const { return m_timeText; }
    QLabel *totalTimeText() const { return m_totalTimeText; }
    double totalTime() const { return m_totalTime; }
    double currentTime() const { return m_currentTime; }

protected:
    void layoutControls() override;

private:
    // The position the slider's knob stands for, in seconds.
    double sliderSeconds() const;

    QPointer<BaseButton> m_next;
    QPointer<KWBSlider> m_slider;
    QPointer<QLabel> m_timeText;
    QPointer<QLabel> m_timeSeparator;
    QPointer<QLabel> m_totalTimeText;
    double m_totalTime = 0;
    double m_currentTime = 0;
};
