// One headline of a group: an icon and a title on white that turn to the hover look (light
// grey, black title, hover icon) under the pointer; a single click reports the headline to
// its group.
#pragma once

#include <QPixmap>
#include <QWidget>

class GroupSwichView;
class QLabel;

class GroupSwichViewDelegate {
public:
    virtual ~GroupSwichViewDelegate() = default;
    virtual void clickAction(GroupSwichView *slot) = 0;
};

class GroupSwichView : public QWidget {
    Q_OBJECT
public:
    static inline const QColor restColor() { return Qt::white; }
    static inline const QColor hoverColor() { return QColor(242, 242, 242); }
    static inline const QColor textColor() { return QColor(51, 51, 51); }
    static constexpr int kIconSide = 16;

    explicit GroupSwichView(QWidget *parent = nullptr);
    ~GroupSwichView() override;

    // The white background and the hover tracking over the bounds it has now.
    void awakeFromNib();
    // The icon's pictures; the normal one shows at once.
    void setAttr(const QPixmap &norImage, const QPixmap &hovImage);

    void mouseEntered();
    void mouseExited();

    QLabel *title() const { return m_title; }
    QLabel *icon() const { return m_icon; }
    const QPixmap &norImage() const { return m_norImage; }
    const QPixmap &hovImage() const { return m_hovImage; }
    GroupSwichViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GroupSwichViewDelegate *delegate) { m_delegate = delegate; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setLook(const QColor &background, const QColor &text, const QPixmap &icon);

    QLabel *m_title = nullptr;
    QLabel *m_icon = nullptr;
    QPixmap m_norImage;
    QPixmap m_hovImage;
    GroupSwichViewDelegate *m_delegate = nullptr;
    bool m_hover = false;
};
