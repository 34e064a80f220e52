// The search drop-down's view: its background and the rows and separator lines of what it
// shows (suggestions while typing; else the hot words under the history), laid out by
// SearchFlexPanelLayout. Clicks and the wheel stop here.
#pragma once

#include "search/SearchTopViewFlexPanelBgView.h"
#include "search/SearchTopViewFlexPanelItem.h"
#include "search/SearchTopViewFlexPanelItemDelegate.h"

#include "uikit/WeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class SearchTopViewFlexPanel : public QWidget {
    Q_OBJECT
public:
    // The panel's full height, as built; the other heights are fractions of it.
    static constexpr double kHeight = 280;
    static constexpr const char *kFrameImage = "SearchPanelFrame1.png";

    explicit SearchTopViewFlexPanel(QWidget *parent = nullptr);

    // Shows `words` (suggestions when typing, else hot words) and the history; nothing to
    // show closes the drop-down.
    void setSearchHotArr(const QStringList &words, const QStringList &records, bool isInputWords);
    // True, after closing the drop-down, when there is nothing to show.
    bool checkDataIsError(const QStringList &words, const QStringList &records);
    // Gives every row the delegate.
    void setDelegate(SearchTopViewFlexPanelItemDelegate *delegate);
    void removeAllItem();

    double hotHeight() const { return m_hotHeight; }
    double autoCompleteHeight() const { return m_autoCompleteHeight; }
    QRectF selfFrame() const { return m_selfFrame; }
    SearchTopViewFlexPanelBgView *bgView() const { return m_bgView; }
    // Rows and line images, in the order they were placed.
    QList<QWidget *> allItem() const;
    QList<SearchTopViewFlexPanelItem *> rows() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<SearchTopViewFlexPanelBgView> m_bgView;
    QRectF m_bgViewFrame;
    QList<QPointer<QWidget>> m_allItem;
    float m_hotHeight = 0;
    float m_autoCompleteHeight = 0;
    QRectF m_selfFrame;
    WeakDelegate<SearchTopViewFlexPanelItemDelegate> m_delegate;
};
