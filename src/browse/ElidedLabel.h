// A one-line plain-text label that ends with "…" when its text does not fit.
#pragma once

#include <QFont>
#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text as last shown, with the text, width, font and resolution it was cut for: a
    // label is repainted far more often than any of them changes.
    QString m_shown;
    QString m_shownFrom;
    int m_shownWidth = -1;
    int m_shownDpi = 0;
    QFont m_shownFont;
};
