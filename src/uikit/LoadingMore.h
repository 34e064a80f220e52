// The strip a list lays under its last row while it fetches the next page: a fin
// spinner and a short text. Its owner sizes it, adds it, starts and stops it.
#pragma once

#include <QWidget>

class QLabel;
class DVOSpinningProgressIndicator;

class LoadingMore : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kLoadingText = "正在加载...";

    explicit LoadingMore(QWidget *parent = nullptr);

    static LoadingMore *loadFromNib();
    void awakeFromNib() {}

    void startAnimation();
    void stopAnimation();
    void setIndicatorForeground(const QColor &color);
    void setIndicatorBackground(const QColor &color);
    void setTextColor(const QColor &color);

    QLabel *text() const { return m_text; }
    DVOSpinningProgressIndicator *progressIndicator() const { return m_progressIndicator; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_text;
    DVOSpinningProgressIndicator *m_progressIndicator;
};
