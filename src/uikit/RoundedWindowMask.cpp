#include "uikit/RoundedWindowMask.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace {
// The offscreen platform draws no window shapes (and says so on every call).
bool platformDrawsShapes() {
    static const bool shapes = QGuiApplication::platformName() != QLatin1String("offscreen");
    return shapes;
}
} // namespace

void RoundedWindowMask::apply(QWidget *window, qreal radius) {
    if (!window || !platformDrawsShapes())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(window->rect()), radius, radius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RoundedWindowMask::clear(QWidget *window) {
    if (window && platformDrawsShapes())
        window->clearMask();
}
