// The login window itself: a borderless panel with rounded corners (a window mask, as there
// may be no compositor). It reports a drag of its background, and every way of closing it, to
// its controller, which decides what closing means.
#pragma once

#include <QWidget>

class UserLoginWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 6;
    static inline const QColor kBackgroundColor{245, 245, 245};

    explicit UserLoginWindow(QWidget *parent = nullptr);

    // The view the panel's controls are placed in.
    QWidget *contentView() const { return m_contentView; }

signals:
    // The left button went down or moved over the background, at this screen position.
    void dragged(const QPointF &screenPosition);
    void dragEnded();
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_contentView;
};
