/*
 * Lays out a film result in fixed frames and wires its single play button to the first video. The
 * constructor builds the widgets once, initCell() styles the button, and setData() refills the
 * labels, so one cell can show one programme after another. Layout and playback shared with other
 * results come from SearchResultCell.
 */
#include "search/SearchResultMovieCell.h"

#include "search/SearchViewResultRelate.h"

#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"

#include <QLabel>

namespace {
constexpr double kMovieCellWidth = 1280;
constexpr double kMovieLeft = 300;
} // namespace

SearchResultMovieCell::SearchResultMovieCell(QWidget *parent) : SearchResultCell(parent) {
    resize(int(kMovieCellWidth), int(kCellHeight));
    buildCommon(QRectF(40, 30, 220, 308), QRectF(kMovieLeft, 302, 600, 30),
                QRectF(kMovieCellWidth - 240, 310, 200, 14), QRectF(kMovieLeft, 110, 740, 64));
    // The fact lines step down by 22 from 272 to 184; y counts upward, so the largest value is the
    // top line.
    m_players = factLabel(QRectF(kMovieLeft, 272, 740, 16));
    m_movieType = factLabel(QRectF(kMovieLeft, 250, 740, 16));
    m_directorName = factLabel(QRectF(kMovieLeft, 228, 740, 16));
    m_area = factLabel(QRectF(kMovieLeft, 206, 740, 16));
    m_years = factLabel(QRectF(kMovieLeft, 184, 740, 16));
    m_playBtn = new BaseButton(this);
    // The button's frame takes the size of its normal picture, so replacing that picture also
    // resizes the button.
    const QSize size = ImageRegistry::shared().sizeOfImage(QString::fromLatin1(kPlayImage));
    DesignGeometry::setFrame(m_playBtn, QRectF(kMovieLeft, 40, size.width(), size.height()));
    connect(m_playBtn, &BaseButton::singleClicked, this, [this] { clickPlay(m_playBtn); });
}

void SearchResultMovieCell::initCell() {
    SearchResultCell::initCell();
    styleEpisodeButton(m_playBtn, kPlayImage, kPlayHoverImage);
}

// A null programme returns before any label is touched, so the cell keeps whatever it showed
// before.
void SearchResultMovieCell::setData(const std::shared_ptr<SearchViewResultRelate> &data) {
    if (!data)
        return;
    fillHead(data, m_players, kActorFormat);
    fillBody(m_movieType);
    m_directorName->setText(factLine(kDirectorFormat, data->director()));
    m_area->setText(factLine(kAreaFormat, data->area()));
    m_years->setText(factLine(kYearFormat, data->productyear()));
}

void SearchResultMovieCell::clickPlay(BaseButton *sender) {
    playVideoAt(0, sender);
}
