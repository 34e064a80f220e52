// The play-record popover's layout for a number of shown records, in the panel's own
// coordinates (origin at the bottom left, y upwards): no records (a notice), one to
// seven loose rows 24 points apart, or eight and more in a scrolling table.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class PlayRecordLayout {
public:
    enum class Kind { Empty, Loose, Table };
    static constexpr int kMaxLooseRows = 7;
    static constexpr double kRowSpacing = 24;
    static constexpr double kLooseBaseHeight = 88;
    static constexpr double kTableRowHeight = 22;
    static constexpr int kTableVisibleRows = 8;
    static constexpr QPointF kFirstRowOrigin{0, 45};
    static constexpr QPointF kTableOrigin{0, 47};
    static constexpr QPointF kSeparatorOrigin{0, 37};
    static constexpr QRectF kClearButtonFrame{96, 12, 30, 14};
    static constexpr QPointF kTrashButtonOrigin{126, 11};
    static constexpr QRectF kEmptyTextFrame{88, 124, 100, 14};
    // The panel stands this far left of the record button and this far below it.
    static constexpr double kLeftOfButton = 170;
    static constexpr double kBelowButton = 3;

    struct Layout {
        Kind kind = Kind::Empty;
        // The background picture's size as drawn (a loose panel's is shortened) and the
        // panel's size: the picture's, 2 points higher.
        QSizeF background;
        QSizeF panel;
        // Loose rows, newest (first shown record) first.
        QList<QPointF> rowOrigins;
    };

    // `picture`: the size of the panel's background picture.
    static Layout forRecords(int shown, const QSizeF &picture);
    // The panel's frame in the main view (origin at the bottom left) under a button frame.
    static QRectF panelFrame(const QRectF &buttonFrame, const QSizeF &panel);
};
