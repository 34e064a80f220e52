// The borderless modal child windows (help, update, update check): an opaque light grey
// content with rounded corners (a window mask: no compositor is needed) that can become
// the active window. The drag loop of the borderless windows belongs here, once for all
// three.
#pragma once

#include <QWidget>

class RoundedWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 6;
    static constexpr int kBackgroundGrey = 245;

    explicit RoundedWindow(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
