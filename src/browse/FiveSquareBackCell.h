// Five posters on white cards; the description is the text and the title the button.
#pragma once

#include "browse/PosterGridCell.h"

class FiveSquareBackCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "smallsquare";

    explicit FiveSquareBackCell(QWidget *parent = nullptr);
    static double height() { return 229; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
