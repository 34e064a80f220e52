// The "row" row of the related-video and camera lists: the first entry as a
// left-aligned text button.
#pragma once

#include "browse/AssembleCell.h"

class BaseButton;

class TextAssembleCell : public AssembleCell {
    Q_OBJECT
public:
    static double firstHeight() { return 49; }
    static double height() { return 35; }

    explicit TextAssembleCell(QWidget *parent = nullptr);

    void initCell() override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                    TapBlock tapBlock) override;
    void setNormalStatus(qint64 column) override;
    void setSelectStatus(qint64 column) override;
    void buttonAction(BaseButton *button);

    BaseButton *name() const { return m_name; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();
    BaseButton *m_name;
};
