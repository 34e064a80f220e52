// A film, news or life programme on the search result page: its facts and one play button
// for its first video.
#pragma once

#include "search/SearchResultCell.h"

// The widgets are made in the constructor and live as long as the cell; setData() only changes
// their content, so it may be called repeatedly.
class SearchResultMovieCell : public SearchResultCell {
    Q_OBJECT
public:
    // The constructor resizes the cell to this height, and the y values of its frames are chosen
    // to fit within it.
    static constexpr double kCellHeight = 368;
    static constexpr const char *kPlayImage = "SearchPlayBtn2.png";
    static constexpr const char *kPlayHoverImage = "SearchPlayBtn1.png";
    static double height() { return kCellHeight; }

    explicit SearchResultMovieCell(QWidget *parent = nullptr);

    void initCell() override;
    void setData(const std::shared_ptr<SearchViewResultRelate> &data) override;
    void clickPlay(BaseButton *sender);

    QLabel *players() const { return m_players; }
    QLabel *movieType() const { return m_movieType; }
    QLabel *directorName() const { return m_directorName; }
    QLabel *area() const { return m_area; }
    QLabel *years() const { return m_years; }
    BaseButton *playBtn() const { return m_playBtn; }

private:
    // QPointers, so each of these reads as null once its widget has been destroyed.
    QPointer<QLabel> m_players;
    QPointer<QLabel> m_movieType;
    QPointer<QLabel> m_directorName;
    QPointer<QLabel> m_area;
    QPointer<QLabel> m_years;
    QPointer<BaseButton> m_playBtn;
};
