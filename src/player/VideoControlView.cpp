/*
 * Runs the control strip of a video with a known length, adding a next button, a seek slider and
 * the elapsed and total times to the common player controls. Playback positions come in through
 * setPlayTime, which sets the labels and the slider. Drags and arrow keys go the other way: they
 * move the label at once, send a scrub click, and on release hand the position in seconds to the
 * delegate. Both directions scale by m_totalTime, so arrow keys do nothing until a duration is
 * known.
 */
#include "player/VideoControlView.h"

#include "platform/NotificationBus.h"
#include "player/KWBSlider.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QLabel *makeTimeLabel(QWidget *parent, const QString &name, Qt::Alignment alignment) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    label->setPalette(palette);
    // Lets clicks and drags fall through to the strip beneath the labels.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

VideoControlView::VideoControlView(QWidget *parent) : PlayerControlView(parent) {
    setObjectName(QStringLiteral("VideoControlView"));
    buildCommonControls();
    m_next = makeButton(QStringLiteral("next"), QStringLiteral("PlayerNextNor"),
                        QStringLiteral("PlayerNextHov"));
    m_next->cell()->setDisableImage(
        ImageRegistry::shared().imageNamed(QStringLiteral("PlayerNextDis")));
    connect(m_next, &QAbstractButton::clicked, this, &VideoControlView::nextAction);

    auto *slider = new KWBSlider(this);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setMaxValue(kSliderMaximum);
    ImageRegistry &images = ImageRegistry::shared();
    slider->setKnobImage(images.imageNamed(QStringLiteral("Knob.png")));
    slider->setBarFillImage(images.imageNamed(QStringLiteral("BarFillAfterKnob.png")));
    slider->setBarFillBeforeKnobImage(images.imageNamed(QStringLiteral("BarFillBeforeKnob.png")));
    slider->setBarLeftAgeImage(images.imageNamed(QStringLiteral("BarLeftAge.png")));
    slider->setBarRightAgeImage(images.imageNamed(QStringLiteral("BarRightAge.png")));
    slider->setBarBufferImage(images.imageNamed(QStringLiteral("BarBufferImage")));
    slider->setBarBufferAgeImage(images.imageNamed(QStringLiteral("BarBufferRightAge")));
    slider->setDelegate(this);
    m_slider = slider;

    // Right, centre and left alignment make both times sit close to the slash between them.
    m_timeText = makeTimeLabel(this, QStringLiteral("timeText"), Qt::AlignRight);
    m_timeSeparator = makeTimeLabel(this, QStringLiteral("timeSeparator"), Qt::AlignHCenter);
    m_timeSeparator->setText(QStringLiteral("/"));
    m_totalTimeText = makeTimeLabel(this, QStringLiteral("totalTimeText"), Qt::AlignLeft);
    m_timeText->setText(timeformatFromSeconds(0));
    m_totalTimeText->setText(timeformatFromSeconds(0));

    NotificationBus &bus = NotificationBus::shared();
    // Keys arrive as notifications instead of through keyPressEvent, so this view need not hold
    // the keyboard focus.
    bus.subscribe(QString::fromLatin1(MainWindowAccess::kKeyDownNotification), this,
                  [this](const Notification &n) {
                      if (n.object.canConvert<KeyEventInfo>())
                          keyDown(n.object.value<KeyEventInfo>());
                  });
    bus.subscribe(QString::fromLatin1(MainWindowAccess::kKeyUpNotification), this,
                  [this](const Notification &n) {
                      if (n.object.canConvert<KeyEventInfo>())
                          keyUp(n.object.value<KeyEventInfo>());
                  });
    // Comes last, once every control exists to be placed.
    layoutControls();
}

void VideoControlView::layoutControls() {
    PlayerControlView::layoutControls();
    const int row = height() - 34;
    // The null checks here and below let the layout run while the constructor is still making the
    // controls.
    if (m_slider)
        m_slider->setGeometry(0, height() - kBottomStripHeight - 2, width(), 16);
    if (m_next)
        m_next->move(46, row);
    // The three labels sit edge to edge: elapsed time from 80 to 130, slash from 130 to 140, total
    // from 140 to 196.
    if (m_timeText)
        m_timeText->setGeometry(80, row, 50, 24);
    if (m_timeSeparator)
        m_timeSeparator->setGeometry(130, row, 10, 24);
    if (m_totalTimeText)
        m_totalTimeText->setGeometry(140, row, 56, 24);
}

void VideoControlView::setNextEnabled(bool enabled) {
    m_next->setEnabled(enabled);
}

void VideoControlView::setAssembleEnabled(bool enabled) {
    m_assemble->setEnabled(enabled);
}

QString VideoControlView::timeformatFromSeconds(qint32 seconds) {
    const qint32 minutes = seconds / 60;
    const qint32 rest = seconds % 60;
    // The precision pads with zeros: 65 gives 01:05, 5999 gives 99:59 and 6000 gives 100:00.
    return seconds > 5999 ? QString::asprintf("%d:%.2d", minutes, rest)
                          : QString::asprintf("%.2d:%.2d", minutes, rest);
}

qint32 VideoControlView::truncatedSeconds(double seconds) {
    // Converting NaN or an out-of-range double to an integer is undefined in C++. NaN has to be
    // caught first, as clamp would let it through; the rest is clamped and cut towards zero, so
    // 75.9 gives 75 and infinity gives 2147483647.
    if (std::isnan(seconds))
        return 0;
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    return qint32(std::trunc(std::clamp(seconds, low, high)));
}

void VideoControlView::setPlayTime(double position, double downloadDuration, double duration) {
    // The negated comparison refuses NaN along with zero and negative durations. On refusal, as
    // for an infinite duration, the times and the slider keep what they showed.
    if (!(duration > 0) || std::isinf(duration))
        return;
    m_totalTime = duration;
    m_currentTime = position;
    m_timeText->setText(timeformatFromSeconds(truncatedSeconds(position)));
    m_totalTimeText->setText(timeformatFromSeconds(truncatedSeconds(duration)));
    // Scales seconds to the slider's range: with a maximum of 1000, 30 of 120 seconds would land
    // on 250. The check above keeps the divisor from being zero.
    m_slider->setDoubleValue(m_slider->maxValue() * position / duration);
    m_slider->setBufferValue(m_slider->maxValue() * downloadDuration / duration);
}

bool VideoControlView::sliderWork() const {
    return (m_slider && m_slider->isWorking()) || PlayerControlView::sliderWork();
}

void VideoControlView::reset() {
    // Only the two buttons are turned off here; the times and the slider values are left for
    // forgetVideo to clear.
    m_next->setEnabled(false);
    m_assemble->setEnabled(false);
    PlayerControlView::reset();
}

void VideoControlView::forgetVideo() {
    PlayerControlView::forgetVideo();
    m_next->setEnabled(false);
    m_assemble->setEnabled(false);
    // At zero the arrow keys are ignored until setPlayTime brings the next duration.
    m_totalTime = 0;
    m_currentTime = 0;
    m_timeText->setText(timeformatFromSeconds(0));
    m_totalTimeText->setText(timeformatFromSeconds(0));
    m_slider->setDoubleValue(0);
    m_slider->setBufferValue(0);
}

void VideoControlView::nextAction() {
    sendClickButton(ControlButtonNext);
}

double VideoControlView::sliderSeconds() const {
    // Undoes the scaling of setPlayTime: 250 of 1000 with a total of 120 seconds gives 30. Before
    // a duration is known the result is 0.
    const double maximum = m_slider->maxValue();
    return maximum > 0 ? m_slider->doubleValue() * m_totalTime / maximum : 0;
}

void VideoControlView::keyDown(const KeyEventInfo &key) {
    if (key.key != Qt::Key_Left && key.key != Qt::Key_Right)
        return;
    // Before a duration is known there is nothing to step through.
    if (!(m_totalTime > 0))
        return;
    // Each step starts from the last known position and is held between 0 and the total, so the
    // steps of a held key add up until setPlayTime writes a new position.
    if (key.key == Qt::Key_Left)
        m_currentTime = std::max(0.0, m_currentTime - kKeyStepSeconds);
    else
        m_currentTime = std::min(m_currentTime + kKeyStepSeconds, m_totalTime);
    m_timeText->setText(timeformatFromSeconds(truncatedSeconds(m_currentTime)));
    // The slider has to follow the step, because keyUp reads the final position back from it
    // through sliderSeconds.
    m_slider->setDoubleValue(m_slider->maxValue() * m_currentTime / m_totalTime);
    sendClickButton(ControlButtonScrub);
}

void VideoControlView::keyUp(const KeyEventInfo &key) {
    // A release that only precedes the next automatic repeat is no release.
    if (key.isAutoRepeat)
        return;
    if (key.key == Qt::Key_Space) {
        // With the focus in the search box a space is text being typed, so playback is left alone.
        if (!MainWindowAccess::shared()->isSearchBoxFirstResponder())
            playAction();
        return;
    }
    if (key.key != Qt::Key_Left && key.key != Qt::Key_Right)
        return;
    if (!(m_totalTime > 0))
        return;
    // However many steps a held arrow key made, the delegate hears of one finished seek, since
    // repeat releases were turned away above.
    if (auto *d = delegate())
        d->controlViewSliderFinished(sliderSeconds());
}

void VideoControlView::sliderChange(KWBSlider *) {
    // While the drag lasts just the label and a scrub click follow the knob; the position itself
    // goes out in sliderFinished.
    m_timeText->setText(timeformatFromSeconds(truncatedSeconds(sliderSeconds())));
    sendClickButton(ControlButtonScrub);
}

void VideoControlView::sliderFinished(KWBSlider *) {
    // The delegate gets the fraction too, which the label cuts off: 30.7 seconds is passed on as
    // such but reads 00:30.
    if (auto *d = delegate())
        d->controlViewSliderFinished(sliderSeconds());
}
