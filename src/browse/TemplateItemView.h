// One poster of a poster cell: the picture with its hover mask and corner badge, the
// title under it and the description as a hover button. Variants add a white card
// (TemplateItemBackView) and a multi-line description (DescItemView).
#pragma once

#include <QPointer>
#include <QWidget>

class BaseButton;
class MaskImageView;
class PosterPictureView;
class QLabel;

class TemplateItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 4;
    static constexpr int kNameHeight = 22;
    static constexpr int kDescHeight = 18;
    static constexpr int kBadgeWidth = 44;
    static constexpr int kBadgeHeight = 22;

    explicit TemplateItemView(QWidget *parent = nullptr);
    ~TemplateItemView() override;

    void awakeFromNib();

    PosterPictureView *pic() const { return m_pic; }
    MaskImageView *maskImageView() const { return m_maskImageView; }
    QLabel *name() const { return m_name; }
    QLabel *tagText() const { return m_tagText; }
    PosterPictureView *icon() const { return m_icon; }
    BaseButton *descBtn() const { return m_descBtn; }

    // Whether the layout keeps a line for the description button.
    void setShowsDescription(bool shows);
    bool showsDescription() const { return m_showsDescription; }

    // The button's title (normal grey 0.2, hover black) in `alignment`, shortened with
    // "…" to the button's width, and again whenever the width changes.
    void setDescTitle(const QString &text, Qt::Alignment alignment);
    QString descText() const { return m_descText; }

    // The picture's frame in the view (top-left origin).
    virtual QRect pictureRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    virtual void layoutParts();
    // Inner padding of the texts (cards pad them).
    virtual int textInset() const { return 0; }
    // Height under the picture.
    virtual int textAreaHeight() const;
    void applyDescTitle();

    PosterPictureView *m_pic = nullptr;
    MaskImageView *m_maskImageView = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_tagText = nullptr;
    PosterPictureView *m_icon = nullptr;
    BaseButton *m_descBtn = nullptr;
    bool m_showsDescription = true;
    QString m_descText;
    Qt::Alignment m_descAlignment = Qt::AlignHCenter;
};
