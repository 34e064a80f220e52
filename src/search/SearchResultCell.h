// What the three programme cells of the search result page share: the poster, the title and
// source channel, the play count, the description and fact lines ("暂无" for a missing value),
// the episode badges, and playing one of the programme's videos on the player tab.
#pragma once

#include "search/SearchResultDescLabel.h"

#include "browse/PosterPictureView.h"
#include "uikit/BaseButton.h"
#include "uikit/CocoaXIBCell.h"

#include <QLabel>

#include <QList>
#include <QPointer>

#include <memory>

class SearchViewResultRelate;
class SearchViewResultRelateItem;

class SearchResultCell : public CocoaXIBCell {
    Q_OBJECT
public:
    static constexpr const char *kMissing = "暂无";
    static constexpr const char *kPeopleFormat = "人   物 : %1";
    static constexpr const char *kActorFormat = "演   员 : %1";
    static constexpr const char *kIntroduceFormat = "简   介 : %1";
    static constexpr const char *kTypeFormat = "类   型 : %1";
    static constexpr const char *kDirectorFormat = "导   演 : %1";
    static constexpr const char *kAreaFormat = "地   区 : %1";
    static constexpr const char *kYearFormat = "年   份 : %1";
    static constexpr const char *kSourceFormat = "   ( %1 )";
    static constexpr const char *kPlaySmallImage = "SearchPlaySmall.png";
    static constexpr const char *kPosterPlaceholder = "DefaultChart2";
    static QColor textGrey() { return QColor::fromRgbF(68 / 255.0, 68 / 255.0, 68 / 255.0); }

    // A fact line: the format filled with the value, "暂无" for a missing one (an empty
    // value stays empty).
    static QString factLine(const char *format, const QString &value);

    explicit SearchResultCell(QWidget *parent = nullptr);
    ~SearchResultCell() override;

    void initCell() override;
    virtual void setData(const std::shared_ptr<SearchViewResultRelate> &data) = 0;

    std::shared_ptr<SearchViewResultRelate> data() const { return m_data; }
    PosterPictureView *displayView() const { return m_displayView; }
    QLabel *sourceTitle() const { return m_sourceTitle; }
    QLabel *playCount() const { return m_playCount; }
    SearchResultDescLabel *introduces() const { return m_introduces; }
    QLabel *sourceType() const { return m_sourceType; }
    QLabel *playImageView() const { return m_playImageView; }
    QWidget *separator() const { return m_separator; }
    // The badge views of the episodes shown.
    QList<QWidget *> newImageViewArr() const;

protected:
    // Builds what the cell's layout holds: poster, title, play count, description.
    void buildCommon(const QRectF &poster, const QRectF &title, const QRectF &playCount,
                     const QRectF &introduces);
    // A fact label at a frame in the cell.
    QLabel *factLabel(const QRectF &frame);
    // Fill steps shared by all three, in order: keep the programme (and drop old badges),
    // title and source, play count and icon, then the first fact line.
    void fillHead(const std::shared_ptr<SearchViewResultRelate> &data, QLabel *firstFact,
                  const char *firstFactFormat);
    // Description, the type line and the poster.
    void fillBody(QLabel *typeLine);
    void removeBadges();
    // The badge of `video` over the top-right corner of its button, when it has one.
    void addBadge(const std::shared_ptr<SearchViewResultRelateItem> &video, BaseButton *button);
    QList<std::shared_ptr<SearchViewResultRelateItem>> videos() const;
    // Plays the video at `index` (nothing when there is none).
    void playVideoAt(qsizetype index, BaseButton *sender);
    // A single-click episode button in the look of the cells.
    static void styleEpisodeButton(BaseButton *button, const char *image, const char *hoverImage);
    void resizeEvent(QResizeEvent *event) override;

    std::shared_ptr<SearchViewResultRelate> m_data;
    QPointer<PosterPictureView> m_displayView;
    QPointer<QLabel> m_sourceTitle;
    QPointer<QLabel> m_playCount;
    QPointer<SearchResultDescLabel> m_introduces;
    QPointer<QLabel> m_sourceType;
    QPointer<QLabel> m_playImageView;
    QPointer<QWidget> m_separator;
    QList<QPointer<QWidget>> m_newImageViewArr;
};
