// One 23-point row of the search drop-down: a suggestion or hot word, a history word with its
// remove icon (shown while hovered), or one of the two headers. Word rows highlight under the
// mouse and search their word on a single click.
#pragma once

#include "search/SearchTopViewFlexPanelItemDelegate.h"

#include "uikit/BaseButton.h"
#include "uikit/WeakDelegate.h"

#include <QLabel>

#include <QPointer>
#include <QWidget>

class SearchTopViewFlexPanelItem : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kForkImage = "SearchFork2.png";
    static constexpr const char *kTrashImage = "SearchTrash.png";
    static QColor textColor() { return QColor::fromRgbF(68 / 255.0, 68 / 255.0, 68 / 255.0); }

    explicit SearchTopViewFlexPanelItem(QWidget *parent = nullptr);

    // Text, row type (SearchFlexPanelLayout::RowType) and index; rebuilds label and icon.
    void setItemText(const QString &text, qint32 btnType, qint32 index);
    void setDelegate(SearchTopViewFlexPanelItemDelegate *delegate) { m_delegate = delegate; }

    void mouseEntered();
    void mouseExited();
    // The icon's actions (single clicks only, and only with a delegate).
    void clickClose();
    void clickTrash();

    qint32 index() const { return m_index; }
    qint32 btnType() const { return m_btnType; }
    bool isHovered() const { return m_isHovered; }
    BaseButton *rightBtn() const { return m_rightBtn; }
    QLabel *textField() const { return m_textField; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool tracksHover() const;

    bool m_isHovered = false;
    bool m_highlighted = false;
    qint32 m_index = 0;
    qint32 m_btnType = 0;
    QPointer<BaseButton> m_rightBtn;
    QPointer<QLabel> m_textField;
    WeakDelegate<SearchTopViewFlexPanelItemDelegate> m_delegate;
};
