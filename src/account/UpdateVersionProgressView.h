// The update's progress bar: a grey rounded bar with an orange fill, hidden until the
// first value, whose width is the fraction of the bar's.
#pragma once

#include <QPointer>
#include <QWidget>

class UpdateVersionProgressView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateVersionProgressView(QWidget *parent = nullptr);

    // Fraction 0 to 1.
    void setPercentage(float fraction);
    QWidget *curPercentageView() const { return m_curPercentageView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_curPercentageView;
    float m_fraction = 0;
};
