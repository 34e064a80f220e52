/*
 * Builds, fills and clears the parts that programme cells have in common, and starts playback of a
 * chosen video. A subclass first calls buildCommon to create the fixed views, then for each
 * programme fillHead, which stores it in m_data, and after that fillBody and addBadge. The source
 * label and the play icon are made on demand by fillHead, because their places depend on the
 * measured width of the title and the count. Views are held in QPointers, which turn null when a
 * view is deleted.
 */
#include "search/SearchResultCell.h"

#include "search/SearchResultDescLabel.h"
#include "search/SearchViewResultRelate.h"
#include "search/SearchViewResultRelateItem.h"

#include "browse/PosterPictureView.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/VyrotvMacMethod.h"

#include <QFontMetricsF>
#include <QLabel>

namespace {
constexpr double kTitleFont = 22;
constexpr double kTextFont = 12;
constexpr double kLineSpace = 12;
constexpr QSizeF kSourceSize(80, 14);
constexpr QSizeF kBadgeSize(15, 18);
constexpr double kPosterRadius = 6;

QFont systemFont(double pixels) {
    QFont font;
    font.setPixelSize(int(pixels));
    return font;
}

void setTextColor(QWidget *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    // Titles and other values are shown literally; in Qt's default auto format, text that looks
    // like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Width of `text` on one line in `font`; 0 for no text.
double textWidth(const QString &text, const QFont &font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}
} // namespace

QString SearchResultCell::factLine(const char *format, const QString &value) {
    return QString::fromUtf8(format).arg(value.isNull() ? QString::fromUtf8(kMissing) : value);
}

SearchResultCell::SearchResultCell(QWidget *parent) : CocoaXIBCell(parent) {}

SearchResultCell::~SearchResultCell() = default;

// Creates and places views only, as children of the cell, which Qt deletes with it. fillHead and
// fillBody use these pointers unchecked, so this has to run before them.
void SearchResultCell::buildCommon(const QRectF &poster, const QRectF &title,
                                   const QRectF &playCount, const QRectF &introduces) {
    m_displayView = new PosterPictureView(this);
    DesignGeometry::setFrame(m_displayView, poster);
    m_sourceTitle = plainLabel(this);
    DesignGeometry::setFrame(m_sourceTitle, title);
    m_playCount = plainLabel(this);
    m_playCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DesignGeometry::setFrame(m_playCount, playCount);
    // The count keeps to the right edge as the cell takes the list's width.
    AutoresizingMask::setAutoresizingMask(m_playCount, AutoresizingMask::MinXMargin);
    m_introduces = new SearchResultDescLabel(this);
    DesignGeometry::setFrame(m_introduces, introduces);
}

QLabel *SearchResultCell::factLabel(const QRectF &frame) {
    QLabel *label = plainLabel(this);
    label->setFont(systemFont(kTextFont));
    setTextColor(label, textGrey());
    DesignGeometry::setFrame(label, frame);
    return label;
}

void SearchResultCell::initCell() {
    // The separator runs along the top edge, the whole width of the cell.
    m_separator = new QWidget(this);
    // A plain QWidget paints its palette's Window colour only with auto fill on.
    m_separator->setAutoFillBackground(true);
    QPalette palette = m_separator->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.76f, 0.76f, 0.76f));
    m_separator->setPalette(palette);
    // DesignGeometry counts y from the bottom edge: height() - 1 is the top row, which resizeEvent
    // writes as y 0 in Qt's own coordinates.
    DesignGeometry::setFrame(m_separator, QRectF(0, height() - 1, width(), 1));
    m_separator->show();
    if (m_sourceTitle)
        m_sourceTitle->setFont(systemFont(kTitleFont));
    // Deleting these two clears their QPointers, and the next fillHead makes them anew.
    delete m_sourceType;
    delete m_playImageView;
    if (m_displayView)
        m_displayView->setCornerRadius(kPosterRadius);
}

void SearchResultCell::resizeEvent(QResizeEvent *event) {
    CocoaXIBCell::resizeEvent(event);
    if (m_separator)
        m_separator->setGeometry(0, 0, width(), 1);
}

void SearchResultCell::removeBadges() {
    // A QPointer whose badge is already gone reads as null, and deleting null does nothing.
    for (const auto &badge : std::as_const(m_newImageViewArr))
        delete badge.data();
    m_newImageViewArr.clear();
}

QList<QWidget *> SearchResultCell::newImageViewArr() const {
    QList<QWidget *> badges;
    for (const auto &badge : m_newImageViewArr)
        if (badge)
            badges.append(badge);
    return badges;
}

QList<std::shared_ptr<SearchViewResultRelateItem>> SearchResultCell::videos() const {
    // Before the first fillHead there is no programme, and the empty list makes every index
    // invalid in playVideoAt.
    return m_data ? m_data->videos().objects<SearchViewResultRelateItem>()
                  : QList<std::shared_ptr<SearchViewResultRelateItem>>();
}

void SearchResultCell::fillHead(const std::shared_ptr<SearchViewResultRelate> &data,
                                QLabel *firstFact, const char *firstFactFormat) {
    m_data = data;
    removeBadges();

    const QFont titleFont = systemFont(kTitleFont);
    // The label has to use the font that textWidth measures with below, or the source channel
    // would overlap the title or stand apart from it.
    m_sourceTitle->setFont(titleFont);
    m_sourceTitle->setText(data->title());
    setTextColor(m_sourceTitle, Qt::black);
    const double W = textWidth(data->title(), titleFont);

    // The source channel follows the title on its line.
    const QRectF titleFrame = DesignGeometry::frame(m_sourceTitle);
    if (!m_sourceType) {
        m_sourceType = plainLabel(this);
        setTextColor(m_sourceType, QColor::fromRgbF(0.4f, 0.4f, 0.4f));
        m_sourceType->show();
    }
    // Placed again on each fill, as the title's width changes. A title 200 wide in the frame (280,
    // 262, 600, 30) puts the source at x 480 and y 256 (262 - 30 + 24); the gap before the bracket
    // comes from the spaces in kSourceFormat.
    DesignGeometry::setFrame(m_sourceType,
                             QRectF(titleFrame.x() + W, titleFrame.y() - titleFrame.height() + 24,
                                    kSourceSize.width(), kSourceSize.height()));
    m_sourceType->setText(QString::fromUtf8(kSourceFormat).arg(data->channelType()));

    const QFont textFont = systemFont(kTextFont);
    m_playCount->setFont(textFont);
    m_playCount->setText(data->playCount());
    setTextColor(m_playCount, textGrey());
    const double P = textWidth(data->playCount(), textFont);

    // The icon sits 6 points left of the right-aligned count.
    const QString iconName = QString::fromLatin1(kPlaySmallImage);
    const QSize icon = ImageRegistry::shared().sizeOfImage(iconName);
    if (!m_playImageView) {
        m_playImageView = new QLabel(this);
        m_playImageView->setPixmap(ImageRegistry::shared().imageNamed(iconName));
        AutoresizingMask::setAutoresizingMask(m_playImageView, AutoresizingMask::MinXMargin);
        m_playImageView->show();
    }
    // Read afresh, since the count moves with the right edge when the cell is resized. If it ends
    // at x 1240, a count 50 wide and an icon 12 wide put the icon at 1240 - 50 - 6 - 12 = 1172.
    const QRectF countFrame = DesignGeometry::frame(m_playCount);
    DesignGeometry::setFrame(m_playImageView,
                             QRectF(countFrame.x() + countFrame.width() - P - 6 - icon.width(),
                                    countFrame.y(), icon.width(), icon.height() + 2));

    firstFact->setText(factLine(firstFactFormat, data->player()));
}

// Reads m_data without a check, so fillHead has to run first.
void SearchResultCell::fillBody(QLabel *typeLine) {
    AttributedString describe = VyrotvMacMethod::attributedStringByDescribe(
        factLine(kIntroduceFormat, m_data->desc()), float(kLineSpace), systemFont(kTextFont));
    describe.foregroundColor = textGrey();
    m_introduces->setAttributedText(describe);
    typeLine->setText(factLine(kTypeFormat, m_data->videoType()));
    m_displayView->showPicture(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kPosterPlaceholder)),
        m_data->imgUrl());
}

void SearchResultCell::addBadge(const std::shared_ptr<SearchViewResultRelateItem> &video,
                                BaseButton *button) {
    if (!video || video->icon().isEmpty())
        return;
    auto *badge = new PosterPictureView(this);
    badge->setFadesIn(false);
    // For a button at (280, 40, 125, 30) the badge lands at (395, 58) and, being 15 by 18, reaches
    // 5 past the right edge and 6 above the top. As a child of the button it would be clipped
    // there, so it belongs to the cell.
    const QRectF frame = DesignGeometry::frame(button);
    DesignGeometry::setFrame(badge,
                             QRectF(frame.x() + frame.width() - 10, frame.y() + frame.height() - 12,
                                    kBadgeSize.width(), kBadgeSize.height()));
    badge->showPicture(QPixmap(), video->icon());
    // A child added to a visible parent stays hidden until shown; raise() then puts it in front of
    // the button.
    badge->show();
    badge->raise();
    m_newImageViewArr.append(badge);
}

void SearchResultCell::playVideoAt(qsizetype index, BaseButton *sender) {
    // Comes before the index check, so the button gets its exit call even when there is nothing to
    // play.
    if (sender)
        sender->mouseExited();
    const auto all = videos();
    if (index < 0 || index >= all.size() || !all[index])
        return;
    MainWindowAccess::shared()->playVideo(QString::number(all[index]->videoId().integer()));
}

void SearchResultCell::styleEpisodeButton(BaseButton *button, const char *image,
                                          const char *hoverImage) {
    ImageRegistry &images = ImageRegistry::shared();
    button->setImage(images.imageNamed(QString::fromLatin1(image)));
    button->cell()->setHoverImage(images.imageNamed(QString::fromLatin1(hoverImage)));
    button->setCursor(Qt::PointingHandCursor);
    button->awakeFromNib();
}
