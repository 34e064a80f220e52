/*
 * Builds its labels and six episode buttons once, then refills them for each programme given to
 * setData. The base class keeps the programme and its badges and fills the shared parts; this
 * class adds two fact labels and decides which buttons show. m_isMore, set while filling, later
 * tells clickJump whether the last button stands for the final episode.
 */
#include "search/SearchResultArtCell.h"

#include "search/SearchViewResultRelate.h"
#include "search/SearchViewResultRelateItem.h"

#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>

namespace {
constexpr double kArtCellWidth = 1280;
constexpr double kLeft = 280;
constexpr QSizeF kButtonSize(125, 30);
constexpr double kButtonGap = 10;
constexpr double kButtonY = 40;
const char *const kEpisodeFormat = "   %1";
const char *const kMore = "...";
} // namespace

SearchResultArtCell::SearchResultArtCell(QWidget *parent) : SearchResultCell(parent) {
    resize(int(kArtCellWidth), int(kCellHeight));
    buildCommon(QRectF(40, 30, 200, 268), QRectF(kLeft, 262, 600, 30),
                QRectF(kArtCellWidth - 240, 270, 200, 14), QRectF(kLeft, 100, 760, 64));
    m_peoples = factLabel(QRectF(kLeft, 232, 760, 16));
    m_artType = factLabel(QRectF(kLeft, 208, 760, 16));
    for (int i = 0; i < kButtons; ++i) {
        // The buttons step by 135 (125 + 10) from x 280, so the sixth starts at 955 and ends at
        // 1080, inside the cell's width of 1280.
        auto *button = new BaseButton(this);
        DesignGeometry::setFrame(button,
                                 QRectF(kLeft + i * (kButtonSize.width() + kButtonGap), kButtonY,
                                        kButtonSize.width(), kButtonSize.height()));
        styleEpisodeButton(button, kButtonImage, kButtonHoverImage);
        // Buttons one to five play their own episode; the sixth shows "..." once there
        // are six or more, and plays the last.
        if (i == kButtons - 1)
            connect(button, &BaseButton::singleClicked, this,
                    [this, button] { clickJump(button); });
        else
            connect(button, &BaseButton::singleClicked, this,
                    [this, button] { clickPlay(button); });
        m_buttons[size_t(i)] = button;
    }
}

void SearchResultArtCell::initCell() {
    SearchResultCell::initCell();
    m_isMore = false;
    removeBadges();
}

void SearchResultArtCell::setData(const std::shared_ptr<SearchViewResultRelate> &data) {
    // A null programme leaves the cell showing what it showed before.
    if (!data)
        return;
    // fillHead stores the programme that fillBody and videos() read, so it has to come first.
    fillHead(data, m_peoples, kPeopleFormat);
    fillBody(m_artType);

    const auto all = videos();
    m_isMore = false;
    for (int n = 0; n < kButtons; ++n) {
        BaseButton *button = m_buttons[size_t(n)];
        button->hide();
        if (n >= all.size())
            continue;
        button->show();
        // With five videos the sixth button stays hidden; with exactly six it already shows the
        // dots, and with nine it stands for the ninth.
        const bool more = n == kButtons - 1 && all.size() >= kButtons;
        QFont font = button->font();
        font.setPixelSize(12);
        if (more) {
            m_isMore = true;
            button->setAttributedTitle(VyrotvMacMethod::attributedStringByTitle(
                QString::fromLatin1(kMore), Qt::white, font));
        } else {
            button->setAttributedTitle(VyrotvMacMethod::leftAlignAttrStrByTitle(
                QString::fromLatin1(kEpisodeFormat).arg(all[n]->title()), Qt::white, font));
        }
        BaseButton::setButtonColor(button, Qt::white);
        addBadge(all[n], button);
    }
}

void SearchResultArtCell::clickPlay(BaseButton *sender) {
    const int index =
        int(std::find(m_buttons.begin(), m_buttons.end(), sender) - m_buttons.begin());
    playVideoAt(index, sender);
}

void SearchResultArtCell::clickJump(BaseButton *sender) {
    const int index =
        int(std::find(m_buttons.begin(), m_buttons.end(), sender) - m_buttons.begin());
    // With nine videos this passes 8. When m_isMore is false the sixth button's own index, 5, is
    // past the end of the list and playVideoAt ignores it.
    playVideoAt(m_isMore ? videos().size() - 1 : index, sender);
}
