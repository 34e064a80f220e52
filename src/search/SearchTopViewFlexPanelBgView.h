// The search drop-down's background: its frame picture at 0.9 opacity. It swallows the
// mouse so nothing under the drop-down reacts.
#pragma once

#include <QPixmap>
#include <QWidget>

class SearchTopViewFlexPanelBgView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAlpha = 0.9;

    explicit SearchTopViewFlexPanelBgView(QWidget *parent = nullptr);

    void setImage(const QPixmap &image);
    QPixmap image() const { return m_image; }
    // The picture is drawn at this size, and the view takes it.
    void setBgSize(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPixmap m_image;
};
