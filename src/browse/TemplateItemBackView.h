// A poster on a white card with rounded corners; its texts are padded inside the card.
#pragma once

#include "browse/TemplateItemView.h"

class TemplateItemBackView : public TemplateItemView {
    Q_OBJECT
public:
    static constexpr int kPadding = 10;

    explicit TemplateItemBackView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    int textInset() const override { return kPadding; }
};
