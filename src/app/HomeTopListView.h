// The channel bar's list: one button per channel, 50 points apart, over an indicator
// that slides under the chosen one. Its width follows its content (the list ends where
// the indicator's right edge would be under the last button).
#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <memory>

#include "uikit/BaseButton.h"
class HomeTopListView;
class LHSafeMutableArray;
#include <QLabel>

class HomeTopListViewDelegate {
public:
    virtual ~HomeTopListViewDelegate() = default;
    // The chosen channel (a ChannelData element of the list).
    virtual void homeTopListView(HomeTopListView *, const QVariant &) {}
};

class HomeTopListView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kSlideImageName = "HomeTopSlide";
    static constexpr int kFontSize = 13;
    static constexpr int kSlideMilliseconds = 250;

    explicit HomeTopListView(QWidget *parent = nullptr);

    void setDelegate(HomeTopListViewDelegate *delegate) { m_delegate = delegate; }
    HomeTopListViewDelegate *delegate() const { return m_delegate; }

    // Rebuilds the buttons for a channel list; the indicator starts at the left.
    void setContent(const std::shared_ptr<LHSafeMutableArray> &items);
    // Moves the indicator under button `index` without telling the delegate.
    void switchItemByIndex(qint64 index);
    void buttonAction(BaseButton *button);

    QLabel *slideView() const { return m_slideView; }
    QList<BaseButton *> buttons() const;
    // The list's width for its content, in points (the width constraint's constant).
    qreal widthConstraint() const { return m_widthConstraint; }

signals:
    void widthConstraintChanged(qreal width);

private:
    void addSlideView();
    void removeSubviews();
    void moveSlideUnder(QWidget *button);

    QPointer<QLabel> m_slideView;
    std::shared_ptr<LHSafeMutableArray> m_items;
    HomeTopListViewDelegate *m_delegate = nullptr;
    qreal m_widthConstraint = 0;
    QPropertyAnimation m_slideAnimation;
};
