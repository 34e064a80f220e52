// The two-line row of the channel tree: the single row's icon and name, and the node's
// description under them.
#pragma once

#include "browse/TreeSingleCell.h"

class TreeDoubleCell : public TreeSingleCell {
    Q_OBJECT
public:
    static double height() { return 43; }
    static QColor descColor() { return QColor(153, 153, 153); }

    explicit TreeDoubleCell(QWidget *parent = nullptr);

    void setContent(const std::shared_ptr<TreeData> &data) override;
    void setNormalStatus() override;
    void setSelectedStatus() override;

    ElidedLabel *desc() const { return m_desc; }

protected:
    void layoutContent() override;
    QRect titleBand() const override;

private:
    ElidedLabel *m_desc;
};
