// The text links of a title row: link slots with a thin separator between each two shown
// links; each slot is as wide as its text and reports a click on its link.
#pragma once

#include "browse/TitleItemView.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <memory>

class LHSafeMutableArray;
class TitleExtTextView;

class TitleExtTextViewDelegate {
public:
    virtual ~TitleExtTextViewDelegate() = default;
    virtual void titleExtTextView(TitleExtTextView *, const QVariant &clickTextWithData) = 0;
};

class TitleExtTextView : public QWidget, public TitleItemViewDelegate {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 4;
    static constexpr qreal kSlotHeight = 20;
    static constexpr int kSeparatorGap = 12;
    static constexpr int kSeparatorHeight = 12;
    static inline const QColor separatorColor() { return QColor(204, 204, 204); }

    explicit TitleExtTextView(QWidget *parent = nullptr);
    ~TitleExtTextView() override;

    // Takes the slots and separators from the strip's views, in order.
    void awakeFromNib();
    // Shows the first links, as many as there are slots; none for an absent list.
    void setContent(const std::shared_ptr<LHSafeMutableArray> &links);

    bool answersItemClickAction() const override { return true; }
    void itemClickAction(TitleItemView *slot) override;

    const QList<TitleItemView *> &textArr() const { return m_textArr; }
    const QList<QWidget *> &spaceArr() const { return m_spaceArr; }
    std::shared_ptr<LHSafeMutableArray> datas() const { return m_datas; }
    TitleExtTextViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TitleExtTextViewDelegate *delegate) { m_delegate = delegate; }

    // How far the shown slots and separators reach.
    int contentWidth() const;

    // A link slot is one point wider than its measured text.
    static qreal slotWidth(qreal measuredText) { return measuredText + 1; }
    // Separator j stands between links j and j + 1.
    static bool separatorShown(int separator, qint64 links) { return separator + 1 < links; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QList<TitleItemView *> m_textArr;
    QList<QWidget *> m_spaceArr;
    std::shared_ptr<LHSafeMutableArray> m_datas;
    TitleExtTextViewDelegate *m_delegate = nullptr;
};
