// One large landscape poster on a card beside two portrait posters.
#pragma once

#include "browse/PosterGridCell.h"

class ThreeItemCell : public PosterGridCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "largehorizontalandsmallvertical";

    explicit ThreeItemCell(QWidget *parent = nullptr);
    static double height() { return 327; }

protected:
    Role roleFor(const TemplateItemView *view, int index) const override;
    QList<QRect> itemFrames(const QSize &size) const override;
};
