// A row of four landscape posters on cards, each with a multi-line description.
#pragma once

#include "browse/PosterGridCell.h"

class FourHorizontalDescCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "smallhorizontalwithdesc";

    explicit FourHorizontalDescCell(QWidget *parent = nullptr);
    static double height() { return 259; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
