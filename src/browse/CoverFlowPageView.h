// The page dots under the carousel: one dot per banner, the selected dot disabled (it
// shows its own picture and takes no click); a click on another dot selects it and tells
// the delegate which page was chosen.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class BaseButton;
class CoverFlowPageView;

class CoverFlowPageViewDelegate {
public:
    virtual ~CoverFlowPageViewDelegate() = default;
    virtual void coverFlowPageView(CoverFlowPageView *pageView, qint64 didSelectIndex) = 0;
};

class CoverFlowPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kDotImage = "TemplatePageNor";
    static constexpr const char *kDotHoverImage = "TemplatePageHov";
    static constexpr const char *kDotSelectedImage = "TemplatePageDis";
    static constexpr qreal kDotGap = 15;

    explicit CoverFlowPageView(QWidget *parent = nullptr);

    // The dots for `pages` pages, the first selected; none for 0.
    void setContent(qint64 pages);
    void buttonAction(BaseButton *dot);
    // Selects the dot at `index`; an index without a dot leaves every dot enabled.
    void setSelectedPage(qint64 index);
    // Enables the first disabled dot again.
    void resetEnabled();

    QList<BaseButton *> dots() const;
    // The strip's width: to the right edge of the last dot.
    qreal widthConstraint() const { return m_widthConstraint; }
    // The strip's height, the dots' own and two more.
    static qreal stripHeight();

    CoverFlowPageViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CoverFlowPageViewDelegate *delegate) { m_delegate = delegate; }

    // The dots' frames for `pages` dots of `dotSize` (bottom-left origin of the strip).
    static QList<QRectF> dotFrames(qint64 pages, const QSizeF &dotSize);
    static qreal stripWidth(qint64 pages, qreal dotWidth);

signals:
    void widthConstraintChanged(qreal width);

private:
    CoverFlowPageViewDelegate *m_delegate = nullptr;
    qreal m_widthConstraint = 0;
};
