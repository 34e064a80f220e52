// A picture area that shows a coloured hover panel (icon, optional close button) while
// the pointer is over it and reports a single click to its delegate; the second click
// of a double click is not reported again, and clicks do not reach the views behind.
#pragma once

#include "uikit/MaskPanelView.h"

#include <QPointer>
#include <QWidget>

class MaskImageView;

class MaskImageViewDelegate {
public:
    virtual ~MaskImageViewDelegate() = default;
    virtual void clickAction(MaskImageView *) {}
    virtual void closeAction(MaskImageView *) {}
};

class MaskImageView : public QWidget, public MaskPanelViewDelegate {
    Q_OBJECT
public:
    // Posted on the notification bus when the pointer moves onto a view of this kind (the
    // first move after it entered; a view that appears under a still pointer posts nothing):
    // the user may be about to click what it shows.
    static constexpr char kPointerMovedOnto[] = "MaskImageView.pointerMovedOnto";

    explicit MaskImageView(QWidget *parent = nullptr);
    ~MaskImageView() override;

    // Builds the hover panel (hidden) over the bounds the view has now, and the tracking.
    void awakeFromNib();

    void setMaskAttr(const QColor &color, const QPixmap &icon, bool closeHidden);
    void setDelegate(MaskImageViewDelegate *delegate) { m_delegate = delegate; }
    MaskImageViewDelegate *delegate() const { return m_delegate; }

    MaskPanelView *panel() const { return m_panel; }
    bool isPanelShown() const { return m_panel && m_panel->isVisible(); }

    void mouseEntered();
    void mouseExited();
    void closeAction(MaskPanelView *panel) override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateTrackingAreas();

    QPointer<MaskPanelView> m_panel;
    MaskImageViewDelegate *m_delegate = nullptr;
    // kPointerMovedOnto was posted since the pointer last came in.
    bool m_toldPointerMoved = false;
};
