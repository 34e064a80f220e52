// A view that shows a blurred, white-tinted copy of what lies beneath it in its parent,
// with the frame rate of its own drawing in the top-left corner.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class LXBlurView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kFrameRateFormat = "%.0ffps";

    explicit LXBlurView(QWidget *parent = nullptr);

    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius) { m_blurRadius = radius; }

    // What the parent shows under this view, on white, at this view's size; null
    // without a parent.
    QImage prepareUnderlyingSnapshot();
    // Box blur, `iterations` passes of a square kernel of the radius (made odd), edges
    // extended; then a white-ish tint added at a quarter strength. An empty image comes
    // back unchanged.
    static QImage blurimage(const QImage &image, double radius, int iterations, const QColor &tint);
    // Gaussian blur of the given passes (the tint is not used).
    static QImage blurimage1(const QImage &image, double radius, int iterations,
                             const QColor &tint);
    static int boxKernelSize(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_blurRadius = 40.0;
};
