// A row of four landscape posters on white cards.
#pragma once

#include "browse/PosterGridCell.h"

// Supplies the role and frames that PosterGridCell asks for; the row's type and height are static,
// so they can be read before a row is made.
class FourHorizontalBackCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "smallhorizontalwithbackgroundtitle";

    explicit FourHorizontalBackCell(QWidget *parent = nullptr);
    static double height() { return 180; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
