// The player's slider drawn entirely from images (the VOD bar's progress slider and the
// volume slider); it tracks the pointer itself.
#pragma once

#include "player/KWBSliderCell.h"
#include "player/KWBSliderDelegate.h"
#include "uikit/WeakDelegate.h"

#include <QWidget>

#include <memory>

class KWBSlider : public QWidget {
    Q_OBJECT
public:
    explicit KWBSlider(QWidget *parent = nullptr);
    ~KWBSlider() override;

    static KWBSlider *initWithKnobImage(const QPixmap &knob);
    static KWBSlider *initWithKnobImage(const QPixmap &knob, const QPixmap &barFill,
                                        const QPixmap &barLeftAge, const QPixmap &barRightAge);
    static KWBSlider *initWithKnobImage(const QPixmap &knob, const QPixmap &barFill,
                                        const QPixmap &barFillBeforeKnob, const QPixmap &barLeftAge,
                                        const QPixmap &barRightAge);

    // Gives the slider an image cell when it has none.
    void awakeFromNib();

    KWBSliderCell *cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<KWBSliderCell> cell);

    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double doubleValue() const { return m_value; }
    // Kept within the slider's range; a value that is not a number is ignored.
    void setDoubleValue(double value);

    QPixmap knobImage() const { return m_cell->knobImage(); }
    void setKnobImage(const QPixmap &image);
    QPixmap barFillImage() const { return m_cell->barFillImage(); }
    void setBarFillImage(const QPixmap &image);
    QPixmap barFillBeforeKnobImage() const { return m_cell->barFillBeforeKnobImage(); }
    void setBarFillBeforeKnobImage(const QPixmap &image);
    QPixmap barLeftAgeImage() const { return m_cell->barLeftAgeImage(); }
    void setBarLeftAgeImage(const QPixmap &image);
    QPixmap barRightAgeImage() const { return m_cell->barRightAgeImage(); }
    void setBarRightAgeImage(const QPixmap &image);
    QPixmap barBufferImage() const { return m_cell->barBufferImage(); }
    void setBarBufferImage(const QPixmap &image);
    QPixmap barBufferAgeImage() const { return m_cell->barBufferAgeImage(); }
    void setBarBufferAgeImage(const QPixmap &image);
    double bufferValue() const { return m_cell->bufferValue(); }
    void setBufferValue(double value);

    // A drag is in progress (the control bars stay visible meanwhile).
    bool isWorking() const { return m_working; }
    // Hears sliderChange at the press and every drag step, each setting the value from the
    // pointer, and sliderFinished at the release.
    KWBSliderDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KWBSliderDelegate *delegate) { m_delegate = delegate; }

    // Any change redraws the whole slider.
    void setNeedsDisplayInRect(const QRectF &) { update(); }

    // The value the pointer at `point` (slider coordinates) stands for, before clamping.
    double valueAtPoint(const QPointF &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void trackPointer(const QPointF &point);

    std::unique_ptr<KWBSliderCell> m_cell;
    bool m_vertical = false;
    double m_minValue = 0;
    double m_maxValue = 1;
    double m_value = 0;
    bool m_working = false;
    WeakDelegate<KWBSliderDelegate> m_delegate;
};
