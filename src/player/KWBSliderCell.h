// The drawing of the image slider: a bar of three-part images (different before and after
// the knob), a buffer segment up to the buffered position, and an image knob; plain shapes
// where an image is missing. Geometry is in the slider's own top-down coordinates.
#pragma once

#include <QPixmap>
#include <QRectF>

#include <memory>

class KWBSlider;
class QPainter;

class KWBSliderCell {
public:
    KWBSliderCell() = default;
    // Nothing when the knob image is null.
    static std::unique_ptr<KWBSliderCell> initWithKnobImage(const QPixmap &knob);
    // Nothing when all four images are null; the fill also serves before the knob.
    static std::unique_ptr<KWBSliderCell> initWithKnobImage(const QPixmap &knob,
                                                            const QPixmap &barFill,
                                                            const QPixmap &barLeftAge,
                                                            const QPixmap &barRightAge);
    // Nothing when all five images are null.
    static std::unique_ptr<KWBSliderCell>
    initWithKnobImage(const QPixmap &knob, const QPixmap &barFill, const QPixmap &barFillBeforeKnob,
                      const QPixmap &barLeftAge, const QPixmap &barRightAge);

    // The slider whose bounds, value and orientation the drawing follows.
    KWBSlider *controlView() const { return m_controlView; }
    void setControlView(KWBSlider *view) { m_controlView = view; }

    const QPixmap &knobImage() const { return m_knobImage; }
    void setKnobImage(const QPixmap &image) { m_knobImage = image; }
    const QPixmap &barFillImage() const { return m_barFillImage; }
    // Also supplies the part before the knob while that has no image of its own.
    void setBarFillImage(const QPixmap &image);
    const QPixmap &barFillBeforeKnobImage() const { return m_barFillBeforeKnobImage; }
    // Also supplies the part after the knob while that has no image of its own.
    void setBarFillBeforeKnobImage(const QPixmap &image);
    const QPixmap &barLeftAgeImage() const { return m_barLeftAgeImage; }
    void setBarLeftAgeImage(const QPixmap &image) { m_barLeftAgeImage = image; }
    const QPixmap &barRightAgeImage() const { return m_barRightAgeImage; }
    void setBarRightAgeImage(const QPixmap &image) { m_barRightAgeImage = image; }
    const QPixmap &barBufferImage() const { return m_barBufferImage; }
    void setBarBufferImage(const QPixmap &image) { m_barBufferImage = image; }
    const QPixmap &barBufferAgeImage() const { return m_barBufferAgeImage; }
    void setBarBufferAgeImage(const QPixmap &image) { m_barBufferAgeImage = image; }
    double bufferValue() const { return m_bufferValue; }
    void setBufferValue(double value) { m_bufferValue = value; }

    // The knob's rectangle at the slider's value: the knob image's size, its centre
    // travelling between half a knob in from either end. A vertical slider has its
    // maximum at the top.
    QRectF knobRectFlipped(bool flipped) const;
    // The bar over the slider's whole length, in the parts the value calls for.
    void drawBarInside(QPainter *painter, const QRectF &rect, bool flipped);
    // Remembers the knob's rectangle for the bar and draws the knob image into it.
    void drawKnob(QPainter *painter, const QRectF &knobRect);
    // One drawing pass: the bar around this pass's knob, then the knob.
    void draw(QPainter *painter);

    QRectF currentKnobRect() const { return m_currentKnobRect; }
    void setCurrentKnobRect(const QRectF &rect) { m_currentKnobRect = rect; }
    QRectF barRect() const { return m_barRect; }
    // The bar rectangle for a drawing into `rect`: the slider's whole length on its axis.
    QRectF barRectFor(const QRectF &rect) const;

    QRectF createBeforeKnobRect() const;
    QRectF createAfterKnobRect() const;
    QRectF createBufferRect() const;
    bool canShowBuffer() const;

    // A start cap and an end cap at their natural length along the axis, the centre
    // stretched between them; vertical images run from the top.
    static void drawThreePartImage(QPainter *painter, const QRectF &rect, const QPixmap &start,
                                   const QPixmap &centre, const QPixmap &end, bool vertical);

private:
    bool isVertical() const;
    QRectF bounds() const;
    double bufferEnd() const;

    KWBSlider *m_controlView = nullptr;
    QRectF m_currentKnobRect;
    QRectF m_barRect;
    bool m_flipped = false;
    QPixmap m_knobImage;
    double m_bufferValue = 0;
    QPixmap m_barFillImage;
    QPixmap m_barFillBeforeKnobImage;
    QPixmap m_barBufferImage;
    QPixmap m_barLeftAgeImage;
    QPixmap m_barRightAgeImage;
    QPixmap m_barBufferAgeImage;
};
