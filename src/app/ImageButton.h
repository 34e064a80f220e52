// A borderless button that draws one named image, centred, and nothing else; its owner
// swaps the image (the window buttons change theirs together, under one hover area).
#pragma once

#include <QAbstractButton>
#include <QPixmap>

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImageButton(QWidget *parent = nullptr);

    void setImage(const QPixmap &image);
    const QPixmap &image() const { return m_image; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
};
