/*
 * Accepts wheel, press and release events so that Qt does not pass them on to the parent widget;
 * the hover tracking area added in the constructor is cleared in the destructor.
 */
#include "account/PlayRecordBgView.h"

#include "uikit/TrackingArea.h"

#include <QMouseEvent>
#include <QWheelEvent>

PlayRecordBgView::PlayRecordBgView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayRecordBgView"));
    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
}

PlayRecordBgView::~PlayRecordBgView() {
    TrackingArea::clearTrackingAreas(this);
}

void PlayRecordBgView::wheelEvent(QWheelEvent *event) {
    event->accept();
}

void PlayRecordBgView::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void PlayRecordBgView::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}
