// The definition popup of the control bars: one row per definition of the current video or
// camera, the current one disabled. A picked row is reported once, on the first click of a
// double click; the popup never closes itself, its bar does.
#pragma once

#include "player/PlayerDefinitionViewDelegate.h"
#include "uikit/BaseButton.h"
#include "uikit/WeakDelegate.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class VideoSource;

class PlayerDefinitionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kSeparatorHeight = 1;
    static constexpr int kWidth = 64;
    static constexpr int kRowCount = 6;
    static constexpr qreal kCornerRadius = 4;
    static inline const QColor kTitleColor{187, 187, 187};
    static inline const QColor kHoverTitleColor{248, 142, 27};

    explicit PlayerDefinitionView(QWidget *parent = nullptr);

    static PlayerDefinitionView *loadFromNib();
    // Collects the row buttons in their order and gives the separators their colour.
    void awakeFromNib();

    // Titles the rows from `list` (as many as there are rows), disables the one named
    // `defaultItem`, and makes the popup 28 points per row with 1-point separators.
    void setContent(const QList<std::shared_ptr<VideoSource>> &list, const QString &defaultItem);
    void buttonAction(BaseButton *button);

    // The popup's height for `count` rows: 28n + n - 1, and 0 for none.
    static int heightForCount(qsizetype count);

    PlayerDefinitionViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(PlayerDefinitionViewDelegate *delegate) { m_delegate = delegate; }

    const QList<QPointer<BaseButton>> &itemArr() const { return m_itemArr; }
    const QList<std::shared_ptr<VideoSource>> &definetionList() const { return m_definetionList; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPointer<BaseButton>> m_itemArr;
    QList<std::shared_ptr<VideoSource>> m_definetionList;
    WeakDelegate<PlayerDefinitionViewDelegate> m_delegate;
};
