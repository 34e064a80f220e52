/*
 * Draws a slider as a bar, an optional buffer segment and a knob, with geometry taken from the
 * control view's bounds, value and range. draw() works out the knob's rectangle and stores it in
 * m_currentKnobRect, then paints the bar and lastly the knob on top. drawBarInside() sets
 * m_barRect before it asks for the segment rectangles, because those are built from both stored
 * rectangles; asked for outside a pass, they describe the last one. The image segments are all
 * painted by drawThreePartImage(). Without a control view the bounds are empty and no bar is
 * drawn.
 */
#include "player/KWBSliderCell.h"

#include "player/KWBSlider.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The size is in logical units, so a 40 by 40 pixel image with a device pixel ratio of 2 counts as
// 20 by 20. A null image gives the default QSizeF, whose sides are -1 and for which isEmpty()
// holds. A segment rectangle built from it is empty too, and drawThreePartImage() skips it.
QSizeF sizeOf(const QPixmap &image) {
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

bool anyImage(std::initializer_list<const QPixmap *> images) {
    return std::any_of(images.begin(), images.end(), [](const QPixmap *p) { return !p->isNull(); });
}

} // namespace

std::unique_ptr<KWBSliderCell> KWBSliderCell::initWithKnobImage(const QPixmap &knob) {
    if (knob.isNull())
        return nullptr;
    auto cell = std::make_unique<KWBSliderCell>();
    cell->setKnobImage(knob);
    return cell;
}

std::unique_ptr<KWBSliderCell> KWBSliderCell::initWithKnobImage(const QPixmap &knob,
                                                                const QPixmap &barFill,
                                                                const QPixmap &barLeftAge,
                                                                const QPixmap &barRightAge) {
    if (!anyImage({&knob, &barFill, &barLeftAge, &barRightAge}))
        return nullptr;
    auto cell = std::make_unique<KWBSliderCell>();
    cell->setKnobImage(knob);
    cell->setBarFillImage(barFill);
    cell->setBarFillBeforeKnobImage(barFill);
    cell->setBarLeftAgeImage(barLeftAge);
    cell->setBarRightAgeImage(barRightAge);
    return cell;
}

std::unique_ptr<KWBSliderCell> KWBSliderCell::initWithKnobImage(const QPixmap &knob,
                                                                const QPixmap &barFill,
                                                                const QPixmap &barFillBeforeKnob,
                                                                const QPixmap &barLeftAge,
                                                                const QPixmap &barRightAge) {
    if (!anyImage({&knob, &barFill, &barFillBeforeKnob, &barLeftAge, &barRightAge}))
        return nullptr;
    auto cell = std::make_unique<KWBSliderCell>();
    cell->setKnobImage(knob);
    cell->setBarFillImage(barFill);
    cell->setBarFillBeforeKnobImage(barFillBeforeKnob);
    cell->setBarLeftAgeImage(barLeftAge);
    cell->setBarRightAgeImage(barRightAge);
    return cell;
}

// The fallback is a copy made at this moment. A second call with another image leaves the part
// before the knob on the first one, since that is no longer null.
void KWBSliderCell::setBarFillImage(const QPixmap &image) {
    m_barFillImage = image;
    if (m_barFillBeforeKnobImage.isNull())
        m_barFillBeforeKnobImage = image;
}

void KWBSliderCell::setBarFillBeforeKnobImage(const QPixmap &image) {
    m_barFillBeforeKnobImage = image;
    if (m_barFillImage.isNull())
        m_barFillImage = image;
}

bool KWBSliderCell::isVertical() const {
    return m_controlView && m_controlView->isVertical();
}

// A widget's rect() starts at (0, 0), and the segment code relies on that when it measures
// positions from zero.
QRectF KWBSliderCell::bounds() const {
    return m_controlView ? QRectF(m_controlView->rect()) : QRectF();
}

// Turns the value into a fraction of the range and places the knob by it along the axis, centred
// across it. The argument has no influence on the result.
QRectF KWBSliderCell::knobRectFlipped(bool) const {
    if (!m_controlView)
        return {};
    QSizeF size = sizeOf(m_knobImage);
    // Without a knob image the knob is a square as wide as the slider is thick: a horizontal
    // slider of 200 by 16 gets one of 16 by 16.
    if (size.isEmpty())
        size = isVertical() ? QSizeF(bounds().width(), bounds().width())
                            : QSizeF(bounds().height(), bounds().height());
    const double w = size.width();
    const double h = size.height();
    const QRectF b = bounds();
    const double minValue = m_controlView->minValue();
    const double maxValue = m_controlView->maxValue();
    const double v = std::clamp(m_controlView->doubleValue(), minValue, maxValue);
    // A range without length would divide by zero, so the knob then rests at the minimum end.
    const double f = maxValue > minValue ? (v - minValue) / (maxValue - minValue) : 0;
    if (!isVertical()) {
        // The travel is shortened by half a knob at both ends to keep the knob inside the bounds.
        // With a width of 200 and a knob of 20, inner runs from 10 to 190; a fraction of 0.5 gives
        // x = 10 + 90 - 10 = 90, so the centre is at 100.
        const double c = std::ceil(w * 0.5);
        const QRectF inner = b.adjusted(c, 0, -c, 0);
        return {inner.x() + f * inner.width() - w * 0.5, (inner.height() - h) * 0.5, w, h};
    }
    const double c = std::ceil(h * 0.5);
    const QRectF inner = b.adjusted(0, c, 0, -c);
    // y0 grows with the value, and subtracting it turns the axis round. With a height of 200 and a
    // knob of 20, inner.height() is 180: the minimum gives y0 = 0 and a top edge of 180, the
    // maximum gives y0 = 180 and a top edge of 0.
    const double y0 = inner.y() + f * inner.height() - h * 0.5;
    return {(inner.width() - w) * 0.5, inner.height() - y0, w, h};
}

// Setting Y or X moves that edge and leaves the opposite one in place, which changes the length,
// so the length has to be set afterwards. A rect with y 50 and height 100 first becomes 150 high,
// then takes the slider's height.
QRectF KWBSliderCell::barRectFor(const QRectF &rect) const {
    QRectF bar = rect;
    if (isVertical()) {
        bar.setY(0);
        bar.setHeight(bounds().height());
    } else {
        bar.setX(0);
        bar.setWidth(bounds().width());
    }
    return bar;
}

void KWBSliderCell::drawBarInside(QPainter *painter, const QRectF &rect, bool flipped) {
    if (!m_controlView)
        return;
    // One image among these five is enough to leave the plain bar; the buffer images do not count.
    if (!anyImage({&m_knobImage, &m_barFillImage, &m_barFillBeforeKnobImage, &m_barLeftAgeImage,
                   &m_barRightAgeImage})) {
        // The plain bar: a thin rounded line along the axis.
        const QRectF b = bounds();
        const QRectF line = isVertical() ? QRectF(b.center().x() - 2, 0, 4, b.height())
                                         : QRectF(0, b.center().y() - 2, b.width(), 4);
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 90));
        painter->drawRoundedRect(line, 2, 2);
        painter->restore();
        return;
    }
    m_barRect = barRectFor(rect);
    m_flipped = flipped;
    const bool vertical = isVertical();
    const double value = m_controlView->doubleValue();
    // At the minimum there is no part before the knob, and at the maximum none after it. The side
    // that meets the knob gets the fill image in place of a cap, so the rounded ends show at the
    // outer ends of the bar.
    if (value != m_controlView->minValue())
        drawThreePartImage(painter, createBeforeKnobRect(), m_barLeftAgeImage,
                           m_barFillBeforeKnobImage, m_barFillBeforeKnobImage, vertical);
    if (value != m_controlView->maxValue())
        drawThreePartImage(painter, createAfterKnobRect(), m_barFillImage, m_barFillImage,
                           m_barRightAgeImage, vertical);
    // Painted last of the segments, so it covers the start of the part after the knob.
    if (canShowBuffer())
        drawThreePartImage(painter, createBufferRect(), m_barBufferImage, m_barBufferImage,
                           m_barBufferAgeImage, vertical);
}

void KWBSliderCell::drawKnob(QPainter *painter, const QRectF &knobRect) {
    m_currentKnobRect = knobRect;
    if (m_knobImage.isNull()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        // One unit inside the rectangle on each side, which leaves room for the smoothed edge.
        painter->drawEllipse(knobRect.adjusted(1, 1, -1, -1));
        painter->restore();
        return;
    }
    // The target is in logical units but the source rectangle is in the image's own pixels, hence
    // rect() here and not sizeOf().
    painter->drawPixmap(knobRect, m_knobImage, QRectF(m_knobImage.rect()));
}

void KWBSliderCell::draw(QPainter *painter) {
    // The knob's rectangle of this pass first, so the bar parts meet the knob drawn now.
    const QRectF knob = knobRectFlipped(false);
    m_currentKnobRect = knob;
    drawBarInside(painter, bounds(), false);
    drawKnob(painter, knob);
}

// Covers the bar from its minimum end to the knob's centre: a knob at x 90 that is 20 wide gives a
// width of 100. A vertical slider has its minimum at the bottom, so there the part runs from the
// centre down.
QRectF KWBSliderCell::createBeforeKnobRect() const {
    const QRectF k = m_currentKnobRect;
    const QSizeF knob = sizeOf(m_knobImage);
    const QSizeF fill = sizeOf(m_barFillBeforeKnobImage);
    const QRectF b = bounds();
    if (isVertical()) {
        const double centre = k.y() + knob.height() * 0.5;
        return {std::ceil((b.width() - fill.width()) * 0.5), centre, fill.width(),
                m_barRect.height() - centre};
    }
    return {m_barRect.x(), std::ceil((b.height() - fill.height()) * 0.5),
            k.x() + knob.width() * 0.5, fill.height()};
}

// The counterpart of createBeforeKnobRect(): both use the same centre, so the two parts meet under
// the knob without a gap.
QRectF KWBSliderCell::createAfterKnobRect() const {
    const QRectF k = m_currentKnobRect;
    const QSizeF knob = sizeOf(m_knobImage);
    const QSizeF fill = sizeOf(m_barFillImage);
    const QRectF b = bounds();
    if (isVertical())
        return {std::ceil((b.width() - fill.width()) * 0.5), 0, fill.width(),
                k.y() + knob.height() * 0.5};
    const double centre = k.x() + knob.width() * 0.5;
    return {centre, std::ceil((b.height() - fill.height()) * 0.5), m_barRect.width() - centre,
            fill.height()};
}

// The buffered position as a distance along the bar: a buffer value of 50 with a maximum of 100 on
// a bar 200 wide ends at 100. A maximum of zero or less gives 0 and avoids the division.
double KWBSliderCell::bufferEnd() const {
    const double maxValue = m_controlView ? m_controlView->maxValue() : 0;
    if (maxValue <= 0)
        return 0;
    return m_bufferValue * m_barRect.width() / maxValue;
}

// The buffer has to reach beyond the knob's centre; otherwise createBufferRect() would get a width
// of zero or less.
bool KWBSliderCell::canShowBuffer() const {
    return bufferEnd() > m_currentKnobRect.x() + sizeOf(m_knobImage).width() * 0.5;
}

QRectF KWBSliderCell::createBufferRect() const {
    const double centre = m_currentKnobRect.x() + sizeOf(m_knobImage).width() * 0.5;
    const double height = sizeOf(m_barBufferImage).height();
    return {centre, std::ceil((bounds().height() - height) * 0.5), bufferEnd() - centre, height};
}

void KWBSliderCell::drawThreePartImage(QPainter *painter, const QRectF &rect, const QPixmap &start,
                                       const QPixmap &centre, const QPixmap &end, bool vertical) {
    // Also leaves when the fill image was null, as its size makes the rectangle empty. Past this
    // point the length is above zero.
    if (rect.isEmpty())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const double length = vertical ? rect.height() : rect.width();
    double startLength = vertical ? sizeOf(start).height() : sizeOf(start).width();
    double endLength = vertical ? sizeOf(end).height() : sizeOf(end).width();
    // Caps that do not fit share the length between them.
    if (startLength + endLength > length) {
        // Both caps shrink by the same factor: caps of 10 and 30 in a length of 20 are halved to 5
        // and 15, which leaves nothing for the centre.
        const double scale = length / (startLength + endLength);
        startLength *= scale;
        endLength *= scale;
    }
    auto part = [&](double from, double partLength) {
        return vertical ? QRectF(rect.x(), rect.y() + from, rect.width(), partLength)
                        : QRectF(rect.x() + from, rect.y(), partLength, rect.height());
    };
    auto draw = [&](const QRectF &target, const QPixmap &image) {
        if (!image.isNull() && !target.isEmpty())
            painter->drawPixmap(target, image, QRectF(image.rect()));
    };
    draw(part(startLength, length - startLength - endLength), centre);
    draw(part(0, startLength), start);
    draw(part(length - endLength, endLength), end);
    painter->restore();
}
