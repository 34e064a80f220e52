// A row of four landscape posters with title and description.
#pragma once

#include "browse/PosterGridCell.h"

class FourHorizontalCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "smallhorizontal";

    explicit FourHorizontalCell(QWidget *parent = nullptr);
    static double height() { return 163; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
