/*
 * Turns pointer positions into a value and leaves all drawing to a replaceable cell. A press or
 * drag step passes through trackPointer(), which maps the point, clamps the value, and then tells
 * the delegate; the release ends the drag. Value and range live in the slider, while images and
 * the buffer value live in the cell. The setters and painting use the cell unchecked, so there
 * must be one from construction on.
 */
#include "player/KWBSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

KWBSlider::KWBSlider(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Gives the slider its default cell; the accessors would otherwise dereference null.
    awakeFromNib();
}

KWBSlider::~KWBSlider() = default;

namespace {
// Without a cell there is no slider, and callers get null. A slider made here has no parent, so
// the caller must give it one or delete it.
KWBSlider *withCell(std::unique_ptr<KWBSliderCell> cell) {
    if (!cell)
        return nullptr;
    auto *slider = new KWBSlider;
    slider->setCell(std::move(cell));
    return slider;
}
} // namespace

KWBSlider *KWBSlider::initWithKnobImage(const QPixmap &knob) {
    return withCell(KWBSliderCell::initWithKnobImage(knob));
}

KWBSlider *KWBSlider::initWithKnobImage(const QPixmap &knob, const QPixmap &barFill,
                                        const QPixmap &barLeftAge, const QPixmap &barRightAge) {
    return withCell(KWBSliderCell::initWithKnobImage(knob, barFill, barLeftAge, barRightAge));
}

KWBSlider *KWBSlider::initWithKnobImage(const QPixmap &knob, const QPixmap &barFill,
                                        const QPixmap &barFillBeforeKnob, const QPixmap &barLeftAge,
                                        const QPixmap &barRightAge) {
    return withCell(KWBSliderCell::initWithKnobImage(knob, barFill, barFillBeforeKnob, barLeftAge,
                                                     barRightAge));
}

void KWBSlider::awakeFromNib() {
    if (!m_cell)
        setCell(std::make_unique<KWBSliderCell>());
}

void KWBSlider::setCell(std::unique_ptr<KWBSliderCell> cell) {
    // Null is refused and the old cell stays, which keeps m_cell filled. A replaced cell takes its
    // images and buffer value with it.
    if (!cell)
        return;
    m_cell = std::move(cell);
    m_cell->setControlView(this);
    update();
}

void KWBSlider::setVertical(bool vertical) {
    m_vertical = vertical;
    update();
}

void KWBSlider::setMinValue(double value) {
    m_minValue = value;
    // Clamps the current value again. Lowering the maximum from 100 to 30 turns a value of 50 into
    // 30, and raising it later does not bring 50 back.
    setDoubleValue(m_value);
}

void KWBSlider::setMaxValue(double value) {
    m_maxValue = value;
    setDoubleValue(m_value);
}

void KWBSlider::setDoubleValue(double value) {
    if (std::isnan(value))
        return;
    // std::clamp needs its lower bound not above its upper one, which can happen while the two
    // limits are set one by one. With minimum 10 and maximum 0, the value becomes 10.
    m_value = std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
    update();
}

void KWBSlider::setKnobImage(const QPixmap &image) {
    m_cell->setKnobImage(image);
    update();
}

void KWBSlider::setBarFillImage(const QPixmap &image) {
    m_cell->setBarFillImage(image);
    update();
}

void KWBSlider::setBarFillBeforeKnobImage(const QPixmap &image) {
    m_cell->setBarFillBeforeKnobImage(image);
    update();
}

void KWBSlider::setBarLeftAgeImage(const QPixmap &image) {
    m_cell->setBarLeftAgeImage(image);
    update();
}

void KWBSlider::setBarRightAgeImage(const QPixmap &image) {
    m_cell->setBarRightAgeImage(image);
    update();
}

void KWBSlider::setBarBufferImage(const QPixmap &image) {
    m_cell->setBarBufferImage(image);
    update();
}

void KWBSlider::setBarBufferAgeImage(const QPixmap &image) {
    m_cell->setBarBufferAgeImage(image);
    update();
}

void KWBSlider::setBufferValue(double value) {
    if (std::isnan(value))
        return;
    m_cell->setBufferValue(value);
    update();
}

// At width 200 and maximum 80, x = 50 gives 20. Vertically y grows downwards, so it is subtracted:
// at height 100 and maximum 1, y = 25 gives 0.75. A slider without extent gives 0 instead of
// dividing by zero.
double KWBSlider::valueAtPoint(const QPointF &point) const {
    if (m_vertical)
        return height() > 0 ? m_maxValue - point.y() * m_maxValue / height() : 0;
    return width() > 0 ? point.x() * m_maxValue / width() : 0;
}

void KWBSlider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_cell->draw(&painter);
}

void KWBSlider::trackPointer(const QPointF &point) {
    // Flag and value are set before the delegate hears of the change, so it finds isWorking() true
    // and the new value in place.
    m_working = true;
    setDoubleValue(valueAtPoint(point));
    if (auto *d = m_delegate.get())
        d->sliderChange(this);
}

void KWBSlider::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    trackPointer(event->position());
}

void KWBSlider::mouseMoveEvent(QMouseEvent *event) {
    // A drag counts only if its press began on this slider. Qt keeps sending moves when the
    // pointer leaves the widget; setDoubleValue() clamps what they give.
    if (!(event->buttons() & Qt::LeftButton) || !m_working)
        return;
    trackPointer(event->position());
}

void KWBSlider::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_working)
        return;
    // Cleared first, so the delegate finds the drag over. The release point is not read: the value
    // stays that of the last press or move.
    m_working = false;
    if (auto *d = m_delegate.get())
        d->sliderFinished(this);
}
