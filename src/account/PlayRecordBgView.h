// The play-record popover's root view: pointer, wheel and click events inside the panel
// stop here rather than reaching the page under it.
#pragma once

#include <QWidget>

class PlayRecordBgView : public QWidget {
    Q_OBJECT
public:
    explicit PlayRecordBgView(QWidget *parent = nullptr);
    ~PlayRecordBgView() override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
