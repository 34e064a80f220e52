// A push button that draws its cell's hover image and title while the pointer is over it, and
// the disable look, taking no click, while disabled.
#pragma once

#include "uikit/BaseButtonCell.h"

#include <QAbstractButton>

class BaseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BaseButton(QWidget *parent = nullptr);
    ~BaseButton() override;

    // The registered button (as nib loading gave it), or nullptr.
    static BaseButton *loadFromNib();
    // Builds the hover tracking once the button exists.
    void awakeFromNib();

    BaseButtonCell *cell() { return &m_cell; }
    const BaseButtonCell *cell() const { return &m_cell; }

    // The plain title becomes the attributed title in the button's font, centred.
    void setTitle(const QString &title);
    QString title() const { return m_cell.attributedTitle.string(); }
    void setAttributedTitle(const AttributedString &title);
    void setImage(const QPixmap &image);
    void setAlternateImage(const QPixmap &image);

    // Where the image stands: in the middle under the title, or at the right edge with the
    // title beside it.
    enum class ImagePosition { Overlaps, Right };
    void setImagePosition(ImagePosition position);
    ImagePosition imagePosition() const { return m_imagePosition; }

    // The hover look on and off, with a redraw. Click handlers call mouseExited()
    // to drop the hover look after a click.
    void mouseEntered();
    void mouseExited();

    // Clicks of the press that is being handled: 1 for a single click, 2 for the second
    // press of a double click. A double click emits `clicked` twice: a handler that must act
    // once asks this or listens to `singleClicked`.
    int clickCount() const { return m_clickCount; }

    // Sets the foreground colour over the button's whole attributed title, keeping its
    // other attributes.
    static void setButtonColor(BaseButton *button, const QColor &color);

    QSize sizeHint() const override;

signals:
    // Emitted after `clicked` when the click was not the second of a double click.
    void singleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuildTrackingArea();
    void updateTrackingAreas();

    BaseButtonCell m_cell;
    int m_clickCount = 0;
    ImagePosition m_imagePosition = ImagePosition::Overlaps;
};
