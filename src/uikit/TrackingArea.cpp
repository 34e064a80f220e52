#include "uikit/TrackingArea.h"

#include <QCoreApplication>
#include <QCursor>
#include <QVariant>
#include <QWidget>

Q_DECLARE_METATYPE(QList<TrackingArea::Area>)

namespace {
const char *const kAreasProperty = "vyroTrackingAreas";
}

void TrackingArea::addTrackingAreaWithRect(QWidget *view, const QRect &rect, quint64 options) {
    if (!view)
        return;
    QList<Area> areas = trackingAreas(view);
    areas.append(Area{rect, options});
    view->setProperty(kAreasProperty, QVariant::fromValue(areas));
    if (options & MouseMoved)
        view->setMouseTracking(true);
}

void TrackingArea::clearTrackingAreas(QWidget *view) {
    if (view)
        view->setProperty(kAreasProperty, QVariant());
}

QList<TrackingArea::Area> TrackingArea::trackingAreas(const QWidget *view) {
    return view ? view->property(kAreasProperty).value<QList<Area>>() : QList<Area>();
}

QEvent::Type TrackingArea::updateEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TrackingArea::updateTrackingAreas(QWidget *root) {
    if (!root)
        return;
    QList<QWidget *> targets{root};
    targets += root->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(targets)) {
        if (trackingAreas(w).isEmpty())
            continue;
        QEvent event(updateEventType());
        QCoreApplication::sendEvent(w, &event);
    }
}

QPoint TrackingArea::pointerIn(const QWidget *view) {
    return view->mapFromGlobal(QCursor::pos());
}

bool TrackingArea::pointerInside(const QWidget *view) {
    if (!view || !view->isVisible())
        return false;
    const QRect visible = view->visibleRegion().boundingRect();
    return visible.contains(pointerIn(view));
}

bool TrackingArea::isActive(const QWidget *view) {
    if (!view)
        return false;
    const auto areas = trackingAreas(view);
    bool keyOnly = false;
    for (const Area &a : areas)
        keyOnly = keyOnly || (a.options & ActiveInKeyWindow);
    return !keyOnly || view->window()->isActiveWindow();
}
