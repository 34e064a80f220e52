// A poster card with a multi-line description under its title: lines 8 points apart,
// black under the pointer; clicks go to whoever takes over the description's delegate.
#pragma once

#include "browse/TemplateItemBackView.h"
#include "browse/TitleItemView.h"

class DescItemView : public TemplateItemBackView, public TitleItemViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kLineSpacing = 8;
    static constexpr int kMultiDescHeight = 44;

    explicit DescItemView(QWidget *parent = nullptr);

    TitleItemView *multiDesc() const { return m_multiDesc; }
    // Hides the description for an empty text, else shows it with the line spacing.
    void setMultiDescByStr(const QString &text);

protected:
    void layoutParts() override;
    int textAreaHeight() const override;

private:
    TitleItemView *m_multiDesc = nullptr;
};
