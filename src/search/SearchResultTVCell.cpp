/*
 * Fills a series result with its facts and rebuilds its episode buttons from the list videos()
 * returns. Each button carries its position in that list as the "tag" property, which the click
 * handlers read back to choose the video. setData() drops the previous buttons before making new
 * ones, and initCell() clears buttons, badges and the "..." flag, so a reused cell starts empty.
 */
#include "search/SearchResultTVCell.h"

#include "search/SearchResultDescLabel.h"
#include "search/SearchViewResultRelate.h"
#include "search/SearchViewResultRelateItem.h"

#include "browse/PosterPictureView.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>

namespace {
constexpr double kTvCellWidth = 1280;
constexpr double kTvLeft = 280;
const char *const kTvMore = "...";
} // namespace

SearchResultTVCell::SearchResultTVCell(QWidget *parent) : SearchResultCell(parent) {
    resize(int(kTvCellWidth), int(kCellHeight));
    buildCommon(QRectF(40, 35, 210, 300), QRectF(kTvLeft, 305, 600, 30),
                QRectF(kTvCellWidth - 240, 312, 200, 14), QRectF(kTvLeft, 138, 760, 44));
    m_players = factLabel(QRectF(kTvLeft, 282, 760, 16));
    m_tvType = factLabel(QRectF(kTvLeft, 262, 760, 16));
    m_directorName = factLabel(QRectF(kTvLeft, 242, 760, 16));
    m_area = factLabel(QRectF(kTvLeft, 222, 760, 16));
    m_years = factLabel(QRectF(kTvLeft, 202, 760, 16));
}

SearchResultTVCell::~SearchResultTVCell() = default;

void SearchResultTVCell::initCell() {
    SearchResultCell::initCell();
    m_isMore = false;
    removeButtons();
    removeBadges();
}

// Builds a plain list on each call and leaves out buttons that have been destroyed meanwhile.
QList<BaseButton *> SearchResultTVCell::btnArr() const {
    QList<BaseButton *> buttons;
    for (const auto &button : m_btnArr)
        if (button)
            buttons.append(button);
    return buttons;
}

// Deletes at once; a button that is already gone reads as null, which delete accepts.
void SearchResultTVCell::removeButtons() {
    for (const auto &button : std::as_const(m_btnArr))
        delete button.data();
    m_btnArr.clear();
}

void SearchResultTVCell::setData(const std::shared_ptr<SearchViewResultRelate> &data) {
    if (!data)
        return;
    fillHead(data, m_players, kPeopleFormat);
    fillBody(m_tvType);
    m_directorName->setText(factLine(kDirectorFormat, data->director()));
    m_area->setText(factLine(kAreaFormat, data->area()));
    m_years->setText(factLine(kYearFormat, data->productyear()));

    // The old grid must go first, since the loop below only appends to m_btnArr.
    removeButtons();
    m_isMore = false;
    const auto all = videos();
    const qsizetype N = all.size();
    // The grid's left edge lines up with the introduction, and its first row sits 54 above the y
    // of m_displayView.
    const double x0 = DesignGeometry::frame(m_introduces).x();
    const double y0 = DesignGeometry::frame(m_displayView).y() + 54;
    const QSize size = ImageRegistry::shared().sizeOfImage(QString::fromLatin1(kButtonHoverImage));
    for (int i = 0; i < std::min<qsizetype>(N, kMaxButtons); ++i) {
        BaseButton *button = BaseButton::loadFromNib();
        // A button that fails to load ends the grid; those already placed stay usable.
        if (!button)
            break;
        button->setParent(this);
        styleEpisodeButton(button, kButtonImage, kButtonHoverImage);
        QFont font = button->font();
        // With 18 videos this is never true and the last button is episode 18; with 19 the button
        // at i = 17 becomes the "..." one.
        const bool more = N > kMaxButtons && i == kMaxButtons - 1;
        if (more) {
            m_isMore = true;
            font.setPixelSize(18);
            button->setAttributedTitle(VyrotvMacMethod::attributedStringByTitle(
                QString::fromLatin1(kTvMore), Qt::white, font));
            connect(button, &BaseButton::singleClicked, this,
                    [this, button] { clickJump(button); });
        } else {
            font.setPixelSize(12);
            button->setAttributedTitle(VyrotvMacMethod::attributedStringByTitle(
                all[i]->seriescount().text(), Qt::white, font));
            connect(button, &BaseButton::singleClicked, this,
                    [this, button] { clickPlay(button); });
        }
        // Must match the index into videos(), because clickPlay() passes it straight to
        // playVideoAt().
        button->setProperty("tag", i);
        BaseButton::setButtonColor(button, Qt::white);
        // Columns come from the remainder and rows from the quotient: i = 10 gives column 1, row
        // 1. Later rows subtract from y0 because y counts upward.
        DesignGeometry::setFrame(button, QRectF((i % kColumns) * (size.width() + kGap) + x0,
                                                y0 - (i / kColumns) * (size.height() + kGap),
                                                size.width(), size.height() + 2));
        button->show();
        m_btnArr.append(button);
        addBadge(all[i], button);
    }
}

void SearchResultTVCell::clickPlay(BaseButton *sender) {
    if (sender)
        playVideoAt(sender->property("tag").toInt(), sender);
}

// While m_isMore is set the tag is ignored and the last video plays: with 30 videos that is index
// 29, although the button's own tag is 17.
void SearchResultTVCell::clickJump(BaseButton *sender) {
    if (!sender)
        return;
    playVideoAt(m_isMore ? videos().size() - 1 : sender->property("tag").toInt(), sender);
}
