// Two large landscape posters with their titles.
#pragma once

#include "browse/PosterGridCell.h"

// Gives PosterGridCell the role and the frames of its two posters; the row type and height are
// static, so they need no instance.
class DoubleHorizontalCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "largehorizontal";

    explicit DoubleHorizontalCell(QWidget *parent = nullptr);
    static double height() { return 288; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
