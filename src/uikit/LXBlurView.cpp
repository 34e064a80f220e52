/*
 * Blurs images on the CPU and paints a blurred backdrop with them. Each paint takes a fresh
 * snapshot of the parent and the siblings below, sends it through blurimage and draws it clipped
 * to rounded corners; a radius of zero or less gets a plain translucent fill instead. Both blurs
 * swap between two buffers, a horizontal pass into the second and a vertical one back, so the
 * result is always in the first. The Gaussian blurimage1 stands apart from the painting path.
 */
#include "uikit/LXBlurView.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {
constexpr double kCornerRadius = 6.0;

// One pass of a box filter along rows (or columns) of premultiplied ARGB32 pixels,
// with the edge pixels repeated beyond the border.
void boxPass(const QImage &src, QImage &dst, int radius, bool horizontal) {
    const int w = src.width(), h = src.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int kernel = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb {
            // Indexes beyond the line read its end pixels: with length 3, index -2 reads pixel 0
            // and index 4 reads pixel 2.
            i = std::clamp(i, 0, length - 1);
            return horizontal ? reinterpret_cast<const QRgb *>(src.constScanLine(l))[i]
                              : reinterpret_cast<const QRgb *>(src.constScanLine(i))[l];
        };
        // Running sums in the order alpha, red, green, blue. The window is summed in full once per
        // line and then only adjusted, so the cost per pixel does not grow with the radius.
        long long sum[4] = {0, 0, 0, 0};
        for (int k = -radius; k <= radius; ++k) {
            const QRgb p = at(k);
            sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
        }
        for (int i = 0; i < length; ++i) {
            // The division rounds down, so a channel can lose up to one level in a pass, while an
            // area of one colour stays exact. Colour sums never exceed the alpha sum, which keeps
            // the pixel validly premultiplied.
            line[size_t(i)] = qRgba(int(sum[1] / kernel), int(sum[2] / kernel),
                                    int(sum[3] / kernel), int(sum[0] / kernel));
            // Moves the window on to the next pixel: at i = 10 with radius 2 it covers 8 to 12, so
            // pixel 8 leaves and pixel 13 enters.
            const QRgb out = at(i - radius), in = at(i + radius + 1);
            sum[0] += qAlpha(in) - qAlpha(out);
            sum[1] += qRed(in) - qRed(out);
            sum[2] += qGreen(in) - qGreen(out);
            sum[3] += qBlue(in) - qBlue(out);
        }
        for (int i = 0; i < length; ++i) {
            if (horizontal)
                reinterpret_cast<QRgb *>(dst.scanLine(l))[i] = line[size_t(i)];
            else
                reinterpret_cast<QRgb *>(dst.scanLine(i))[l] = line[size_t(i)];
        }
    }
}
} // namespace

LXBlurView::LXBlurView(QWidget *parent) : QWidget(parent) {}

int LXBlurView::boxKernelSize(double radius) {
    // The fraction is cut off before the size is made odd, so that the kernel has a centre pixel:
    // 40 gives 41, 7.9 gives 7, and zero or a negative radius gives 1, which blurs nothing.
    int size = int(radius);
    if (size % 2 == 0)
        size += 1;
    return std::max(1, size);
}

QImage LXBlurView::blurimage(const QImage &image, double radius, int iterations,
                             const QColor &tint) {
    if (image.isNull() || image.width() * image.height() <= 0)
        return image;
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Starts with undefined pixels, which is fine because the first horizontal pass writes all of
    // them before they are read.
    QImage b(a.size(), a.format());
    // Half the kernel on each side of the centre: radius 40 gives a kernel of 41 and a half of 20.
    const int half = boxKernelSize(radius) / 2;
    for (int pass = 0; pass < iterations; ++pass) {
        // A row pass followed by a column pass has the effect of a square kernel, apart from
        // rounding, at far less cost than summing the square for each pixel.
        boxPass(a, b, half, true);
        boxPass(b, a, half, false);
    }
    if (tint.isValid() && tint.alpha() > 0) {
        QPainter painter(&a);
        // Plus adds channels and stops at 255, so the tint brightens instead of covering: white at
        // a quarter strength lifts a channel of 100 to about 164. The tint's own alpha only
        // decides whether this step runs.
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        QColor quarter = tint;
        quarter.setAlphaF(0.25f);
        painter.fillRect(a.rect(), quarter);
    }
    a.setDevicePixelRatio(image.devicePixelRatio());
    return a;
}

QImage LXBlurView::blurimage1(const QImage &image, double radius, int iterations, const QColor &) {
    if (image.isNull() || image.width() * image.height() <= 0)
        return image;
    // The platform filter's radius is this fraction of the one given; its kernel reaches
    // three deviations out.
    const double sigma = radius / 60.0 * 10.0;
    // Radius 30 gives a deviation of 5, a reach of 15 and 31 weights. The minimum of 1 keeps the
    // loops valid for a zero radius.
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> weights(size_t(2 * reach + 1));
    double total = 0;
    // With a deviation of zero the exponent would divide by zero, so the centre alone gets weight
    // 1 and the image passes unchanged.
    for (int k = -reach; k <= reach; ++k)
        total += weights[size_t(k + reach)] =
            sigma > 0 ? std::exp(-(k * k) / (2 * sigma * sigma)) : (k == 0);
    // The weights are scaled to add up to 1, so cutting off the curve's tails does not darken the
    // image.
    for (double &w : weights)
        w /= total;
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b(a.size(), a.format());
    // Sums the whole kernel for each pixel, so unlike boxPass its cost grows with the reach.
    auto pass = [&](const QImage &src, QImage &dst, bool horizontal) {
        const int w = src.width(), h = src.height();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double acc[4] = {0, 0, 0, 0};
                for (int k = -reach; k <= reach; ++k) {
                    const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    const QRgb p = reinterpret_cast<const QRgb *>(src.constScanLine(sy))[sx];
                    const double wt = weights[size_t(k + reach)];
                    acc[0] += wt * qAlpha(p), acc[1] += wt * qRed(p);
                    acc[2] += wt * qGreen(p), acc[3] += wt * qBlue(p);
                }
                // Adding 0.5 before the cut to int rounds to the nearest level.
                reinterpret_cast<QRgb *>(dst.scanLine(y))[x] = qRgba(
                    int(acc[1] + 0.5), int(acc[2] + 0.5), int(acc[3] + 0.5), int(acc[0] + 0.5));
            }
        }
    };
    for (int i = 0; i < iterations; ++i) {
        pass(a, b, true);
        pass(b, a, false);
    }
    return a;
}

QImage LXBlurView::prepareUnderlyingSnapshot() {
    QWidget *parent = parentWidget();
    if (!parent)
        return {};
    QImage snapshot(size(), QImage::Format_ARGB32_Premultiplied);
    snapshot.fill(Qt::white);
    QPainter painter(&snapshot);
    // Lets siblings be drawn at their positions in the parent: with this view at (30, 40), a
    // sibling at (50, 60) lands at (20, 20) in the snapshot.
    painter.translate(-pos());
    // The parent's own drawing, then every sibling that lies below this view: what the
    // parent shows under it, without drawing this view into itself.
    parent->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    for (QObject *child : parent->children()) {
        // Qt keeps child widgets in stacking order, bottom first, so everything after this view
        // lies above it and stays out.
        if (child == this)
            break;
        auto *sibling = qobject_cast<QWidget *>(child);
        if (!sibling || !sibling->isVisible() || sibling->isWindow() ||
            !sibling->geometry().intersects(geometry()))
            continue;
        sibling->render(&painter, sibling->pos(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return snapshot;
}

void LXBlurView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    if (m_blurRadius <= 0) {
        // An alpha of 51 out of 255 is one fifth white.
        painter.fillRect(rect(), QColor(255, 255, 255, 51));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const QImage snapshot = prepareUnderlyingSnapshot();
    if (!snapshot.isNull())
        painter.drawImage(rect(), blurimage(snapshot, m_blurRadius, 4, Qt::white));
    // Covers the snapshot, the blur and the drawing, not the time between paints: 20 ms shows as
    // "50fps". The lower bound prevents a division by zero.
    const double seconds = std::max(timer.nsecsElapsed() / 1e9, 1e-9);
    painter.setPen(Qt::white);
    const QString text = QString::asprintf(kFrameRateFormat, 1.0 / seconds);
    const QFontMetrics fm(painter.font());
    // At (10, 25 from the top) in the layout's coordinates: the text's bottom edge there.
    painter.drawText(QPointF(10, 25 - fm.descent()), text);
}
