// One large landscape poster on a card beside four small ones in two rows.
#pragma once

#include "browse/PosterGridCell.h"

class FiveItemCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "largehorizontalandtworowsmallhorizontal";

    explicit FiveItemCell(QWidget *parent = nullptr);
    static double height() { return 327; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
