// A row of portrait posters with title and description; the catalogue and search grids reuse it
// with their own items.
#pragma once

#include "browse/PosterGridCell.h"

class FourVerticalCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "smallvertical";

    explicit FourVerticalCell(QWidget *parent = nullptr);
    static double height() { return 350; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
