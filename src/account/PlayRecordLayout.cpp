/*
 * Turns a number of shown records into sizes and row positions, then hangs a panel of that size
 * below the record button.
 */
#include "account/PlayRecordLayout.h"

PlayRecordLayout::Layout PlayRecordLayout::forRecords(int shown, const QSizeF &picture) {
    Layout layout;
    layout.background = picture;
    if (shown <= 0) {
        layout.kind = Kind::Empty;
    } else if (shown <= kMaxLooseRows) {
        layout.kind = Kind::Loose;
        // Three rows give a height of 88 + 24 * 2 = 136, a panel 138 high and origins at y 93, 69
        // and 45.
        layout.background.setHeight(kLooseBaseHeight + kRowSpacing * (shown - 1));
        // The oldest shown record is the bottom row; the newest the top one.
        for (int i = shown - 1; i >= 0; --i)
            layout.rowOrigins.append(kFirstRowOrigin + QPointF(0, kRowSpacing * i));
    } else {
        layout.kind = Kind::Table;
    }
    layout.panel = QSizeF(layout.background.width(), layout.background.height() + 2);
    return layout;
}

// With y upwards the frame's origin is its bottom edge, hence the panel's height is subtracted
// too.
QRectF PlayRecordLayout::panelFrame(const QRectF &buttonFrame, const QSizeF &panel) {
    return QRectF(buttonFrame.x() - kLeftOfButton, buttonFrame.y() - kBelowButton - panel.height(),
                  panel.width(), panel.height());
}
