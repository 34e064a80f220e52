#include "uikit/TrackingArea.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QWidget>

namespace {
// The widgets that hold areas, with their areas (the GUI thread's alone): a scroll step asks
// every widget of the rows in view, and a property lookup by name for each (the class's
// properties first) was most of the step.
QHash<const QObject *, QList<TrackingArea::Area>> &trackedWidgets() {
    // Never freed: a widget may go after static destruction has begun.
    static auto *widgets = new QHash<const QObject *, QList<TrackingArea::Area>>;
    return *widgets;
}
} // namespace

void TrackingArea::addTrackingAreaWithRect(QWidget *view, const QRect &rect, quint64 options) {
    if (!view)
        return;
    auto found = trackedWidgets().find(view);
    if (found == trackedWidgets().end()) {
        found = trackedWidgets().insert(view, {});
        QObject::connect(view, &QObject::destroyed,
                         [](QObject *gone) { trackedWidgets().remove(gone); });
    }
    found->append(Area{rect, options});
    if (options & MouseMoved)
        view->setMouseTracking(true);
}

void TrackingArea::clearTrackingAreas(QWidget *view) {
    // It stays listed until it goes, so a later area needs no second connection.
    if (auto found = trackedWidgets().find(view); found != trackedWidgets().end())
        found->clear();
}

QList<TrackingArea::Area> TrackingArea::trackingAreas(const QWidget *view) {
    return trackedWidgets().value(view);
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
    const auto &tracked = trackedWidgets();
    for (QWidget *w : std::as_const(targets)) {
        if (const auto found = tracked.constFind(w); found == tracked.cend() || found->isEmpty())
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
