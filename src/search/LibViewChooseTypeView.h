// The order bar of a catalogue grid: two picture buttons for the orders "newest" and "hot",
// and the number of matching items right-aligned against the bar's label.
#pragma once

#include "uikit/WeakDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class LibViewChooseTypeViewDelegate {
public:
    virtual ~LibViewChooseTypeViewDelegate() = default;
    // A click while the bar is enabled, also on the order already chosen.
    virtual void changeType() = 0;
};

class LibViewChooseTypeView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kOrderNewest = "newest";
    static constexpr const char *kOrderHot = "hot";
    static constexpr const char *kNewestChosenImage = "LibChooseType1.png";
    static constexpr const char *kNewestImage = "LibChooseType2.png";
    static constexpr const char *kHotChosenImage = "LibChooseType3.png";
    static constexpr const char *kHotImage = "LibChooseType4.png";
    static constexpr const char *kTotalPrefix = "共";
    static constexpr const char *kCountFormat = "  %1  ";
    static constexpr qreal kTotalPrefixWidth = 14;
    // The property of a picture button that names the picture it shows.
    static constexpr const char *kImageNameProperty = "imageName";

    // The bar as its nib lays it out, woken.
    static LibViewChooseTypeView *loadFromNib();
    LibViewChooseTypeView(QWidget *parent = nullptr);

    // Order "newest" again, with the pictures of that state.
    void reset();
    // Shows the order again, "newest" or "hot", without telling the delegate (the grid
    // takes back an order whose query failed).
    void restoreOrder(bool newest);
    void clickNewest();
    void clickPopular();
    // "共", the count padded with two spaces on each side, then the label.
    void updateVideoCount(qint32 count);
    // "newest" or "hot".
    QString getOrderType() const;

    QAbstractButton *newestBtn() const { return m_newestBtn; }
    QAbstractButton *popularBtn() const { return m_popularBtn; }
    QLabel *totalCountLabel() const { return m_totalCountLabel; }
    QWidget *line() const { return m_line; }
    QLabel *videoNumStr() const { return m_videoNumStr; }
    QLabel *totalStr() const { return m_totalStr; }
    bool isEnable() const { return m_isEnable; }
    void setIsEnable(bool enable) { m_isEnable = enable; }
    bool isChooseNewest() const { return m_isChooseNewest; }
    void setIsChooseNewest(bool newest) { m_isChooseNewest = newest; }
    LibViewChooseTypeViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LibViewChooseTypeViewDelegate *delegate) { m_delegate = delegate; }

    void awakeFromNib();

private:
    static void showImage(QAbstractButton *button, const char *name, bool takeSize);
    void showHot();

    QPointer<QAbstractButton> m_newestBtn;
    QPointer<QAbstractButton> m_popularBtn;
    QPointer<QLabel> m_totalCountLabel;
    QPointer<QWidget> m_line;
    QLabel *m_videoNumStr = nullptr;
    QLabel *m_totalStr = nullptr;
    bool m_isEnable = true;
    bool m_isChooseNewest = true;
    WeakDelegate<LibViewChooseTypeViewDelegate> m_delegate;
};
