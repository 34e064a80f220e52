// One hover link: a text (or picture) that turns black under the pointer and reports a
// single click to its delegate. Used for the multi-line description of a poster and for
// the links of the title row.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class PosterPictureView;
class TitleItemView;

class TitleItemViewDelegate {
public:
    virtual ~TitleItemViewDelegate() = default;
    // Answers whether the delegate handles clicks at all.
    virtual bool answersItemClickAction() const { return false; }
    virtual void itemClickAction(TitleItemView *) {}
};

class TitleItemView : public QWidget {
    Q_OBJECT
public:
    static inline const QColor normalColor() { return QColor(51, 51, 51); }

    explicit TitleItemView(QWidget *parent = nullptr);
    ~TitleItemView() override;

    QLabel *name() const { return m_name; }
    PosterPictureView *pic() const { return m_pic; }
    TitleItemViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TitleItemViewDelegate *delegate) { m_delegate = delegate; }

    // The link's size as its strip lays it out (points, unrounded).
    qreal widthConstraint() const { return m_widthConstraint; }
    void setWidthConstraint(qreal width) { m_widthConstraint = width; }
    qreal heightConstraint() const { return m_heightConstraint; }
    void setHeightConstraint(qreal height) { m_heightConstraint = height; }

    void mouseEntered();
    void mouseExited();
    // Tracks the pointer over `rect` (view coordinates) only; none until a strip sizes it.
    void updateTrackingArea(const QRect &rect);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setTextColor(const QColor &color);

    QLabel *m_name = nullptr;
    PosterPictureView *m_pic = nullptr;
    TitleItemViewDelegate *m_delegate = nullptr;
    bool m_hover = false;
    qreal m_widthConstraint = 0;
    qreal m_heightConstraint = 0;
};
