// A show, documentary, original or music programme on the search result page: its facts
// and up to six episode buttons, the sixth a "..." that plays the last episode when there
// are six or more.
#pragma once

#include "search/SearchResultCell.h"

#include <array>

class SearchResultArtCell : public SearchResultCell {
    Q_OBJECT
public:
    static constexpr int kButtons = 6;
    static constexpr double kCellHeight = 328;
    static constexpr const char *kButtonImage = "SearchGray2.png";
    static constexpr const char *kButtonHoverImage = "SearchOrange2.png";
    static double height() { return kCellHeight; }

    explicit SearchResultArtCell(QWidget *parent = nullptr);

    void initCell() override;
    void setData(const std::shared_ptr<SearchViewResultRelate> &data) override;
    void clickPlay(BaseButton *sender);
    void clickJump(BaseButton *sender);

    QLabel *peoples() const { return m_peoples; }
    QLabel *artType() const { return m_artType; }
    BaseButton *button(int i) const { return m_buttons.at(size_t(i)); }
    bool isMore() const { return m_isMore; }

private:
    QPointer<QLabel> m_peoples;
    QPointer<QLabel> m_artType;
    std::array<QPointer<BaseButton>, kButtons> m_buttons;
    bool m_isMore = false;
};
