// The "grid" row of the related-video and camera lists: one small button per entry,
// as many entries as the row has buttons.
#pragma once

#include "browse/AssembleCell.h"

#include <QList>

class BaseButton;

class MultiAssembleCell : public AssembleCell {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 5;
    static constexpr const char *kNormalImage = "PlayerAssembleChoiceNor";
    static constexpr const char *kHoverImage = "PlayerAssembleChoiceHov";
    static constexpr const char *kDisableImage = "PlayerAssembleChoiceDis";
    static double firstHeight() { return 61; }
    static double height() { return 41; }

    explicit MultiAssembleCell(QWidget *parent = nullptr);

    void initCell() override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                    TapBlock tapBlock) override;
    void setNormalStatus(qint64 column) override;
    void setSelectStatus(qint64 column) override;
    void buttonAction(BaseButton *button);

    const QList<BaseButton *> &buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();
    QList<BaseButton *> m_buttons;
};
