// Two large landscape posters on white cards, with a headline under each title.
#pragma once

#include "browse/PosterGridCell.h"

class DoubleHorizontalBackCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "largehorizontalwithheadline";

    explicit DoubleHorizontalBackCell(QWidget *parent = nullptr);
    static double height() { return 317; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
