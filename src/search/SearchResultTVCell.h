// A series or cartoon on the search result page: its facts and a grid of up to eighteen
// numbered episode buttons, nine to a row; from nineteen episodes on the eighteenth is a
// "..." that plays the last one.
#pragma once

#include "search/SearchResultCell.h"

class SearchResultTVCell : public SearchResultCell {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 18;
    static constexpr int kColumns = 9;
    static constexpr double kGap = 15;
    static constexpr double kCellHeight = 370;
    static constexpr const char *kButtonImage = "SearchGray1.png";
    static constexpr const char *kButtonHoverImage = "SearchOrange1.png";
    static double height() { return kCellHeight; }

    explicit SearchResultTVCell(QWidget *parent = nullptr);
    ~SearchResultTVCell() override;

    void initCell() override;
    void setData(const std::shared_ptr<SearchViewResultRelate> &data) override;
    void clickPlay(BaseButton *sender);
    void clickJump(BaseButton *sender);

    QLabel *players() const { return m_players; }
    QLabel *tvType() const { return m_tvType; }
    QLabel *directorName() const { return m_directorName; }
    QLabel *area() const { return m_area; }
    QLabel *years() const { return m_years; }
    QList<BaseButton *> btnArr() const;
    bool isMore() const { return m_isMore; }

private:
    void removeButtons();

    QPointer<QLabel> m_players;
    QPointer<QLabel> m_tvType;
    QPointer<QLabel> m_directorName;
    QPointer<QLabel> m_area;
    QPointer<QLabel> m_years;
    QList<QPointer<BaseButton>> m_btnArr;
    bool m_isMore = false;
};
