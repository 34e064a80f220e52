/*
 * Shows a heading followed by text links, picture links and a "more" button in one row. setContent
 * splits the row's ext list into the two kinds of link and measures the heading, then layoutParts
 * places each strip after the one before it. A link's tap sends the row together with the link,
 * while the button sends the row alone. Link taps arrive only after initCell has set the
 * delegates.
 */
#include "browse/TitleCell.h"

#include "browse/PosterGridCell.h"
#include "browse/TemplateData.h"
#include "browse/TextMeasurer.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>

#include <cmath>

TitleCell::TitleCell(QWidget *parent) : TemplateCell(parent) {
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont heading;
    heading.setPixelSize(20);
    heading.setWeight(QFont::Medium);
    m_title->setFont(heading);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, textColor());
    m_title->setPalette(palette);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_extTextView = new TitleExtTextView(this);
    m_extImageView = new TitleExtImageView(this);

    m_moreBtn = new BaseButton(this);
    QFont more;
    more.setPixelSize(14);
    m_moreBtn->setFont(more);
    m_moreBtn->setTitle(QString::fromUtf8(kMoreTitle));
    m_moreBtn->setImage(ImageRegistry::shared().imageNamed(QLatin1String(kMoreImage)));
    m_moreBtn->setImagePosition(BaseButton::ImagePosition::Right);
    m_moreBtn->setCursor(Qt::PointingHandCursor);
    m_moreBtn->hide();
    // Comes last because awakeFromNib reads back the font and title set above.
    awakeFromNib();
}

void TitleCell::awakeFromNib() {
    const QFont font = m_moreBtn->font();
    const QString text = m_moreBtn->title();
    m_moreBtn->setAttributedTitle(
        VyrotvMacMethod::attributedStringByTitle(text, textColor(), font));
    m_moreBtn->cell()->setHoverTitle(
        VyrotvMacMethod::attributedStringByTitle(text, Qt::black, font));
    m_moreBtn->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QLatin1String(kMoreHoverImage)));
    // The unique connection lets awakeFromNib run again without doubling the taps.
    connect(m_moreBtn, &BaseButton::singleClicked, this, &TitleCell::moreBtnAction,
            Qt::UniqueConnection);
}

void TitleCell::initCell() {
    m_extImageView->setDelegate(this);
    m_extTextView->setDelegate(this);
    // The picture strip can change width after its content is set, and its frame is computed here,
    // so the change needs a new layout.
    connect(m_extImageView, &TitleExtImageView::widthConstraintChanged, this,
            &TitleCell::layoutParts);
}

namespace {

// A missing or empty list gives null, but a list with no link of the wanted kind gives an empty
// array. Order is kept. An element that is not a TemplateData counts as having no picture, so it
// lands among the text links. Of three links where the first and third have pictures, two go to
// the picture strip and one to the text strip.
std::shared_ptr<LHSafeMutableArray> linksWhere(const QVariant &ext, bool withPicture) {
    const auto all = ext.value<std::shared_ptr<LHSafeMutableArray>>();
    if (!all || all->count() == 0)
        return nullptr;
    auto links = std::make_shared<LHSafeMutableArray>();
    for (qint64 i = 0; i < all->count(); ++i) {
        const QVariant element = all->objectAtIndex(i);
        const auto link = std::dynamic_pointer_cast<TemplateData>(element.value<ArchivablePtr>());
        const bool hasPicture = link && !link->picUrl().isEmpty();
        if (hasPicture == withPicture)
            links->addObject(element);
    }
    return links;
}

} // namespace

std::shared_ptr<LHSafeMutableArray> TitleCell::getImageData(const QVariant &ext) {
    return linksWhere(ext, true);
}

std::shared_ptr<LHSafeMutableArray> TitleCell::getTextData(const QVariant &ext) {
    return linksWhere(ext, false);
}

void TitleCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) {
    TemplateCell::setContent(datas, std::move(tapBlock));
    const auto row = std::dynamic_pointer_cast<TemplateData>(itemAt(0).value<ArchivablePtr>());
    const QString name = row ? row->name() : QString();
    // A row without a name keeps the earlier text but no width, so no heading shows.
    if (!name.isEmpty())
        m_title->setText(name);
    // Measured from the new name and not from the label, whose text may still be an earlier row's.
    m_titleWidthConstraint = TextMeasurer::width(name, m_title->font(), m_titleHeightConstraint);
    // The button's tap carries only the row, so it is offered only when the row has a positive id
    // to lead to.
    m_moreBtn->setVisible(row && row->commonId().integer() > 0);
    const QVariant ext = row ? row->ext().variant() : QVariant();
    m_extImageView->setContent(getImageData(ext));
    m_extTextView->setContent(getTextData(ext));
    // Has to follow both strips' setContent, because the layout reads their content widths.
    layoutParts();
}

void TitleCell::titleExtImageView(TitleExtImageView *, const QVariant &link) {
    tap(itemAt(0), link);
}

void TitleCell::titleExtTextView(TitleExtTextView *, const QVariant &link) {
    tap(itemAt(0), link);
}

void TitleCell::moreBtnAction() {
    tap(itemAt(0));
}

void TitleCell::resizeEvent(QResizeEvent *) {
    layoutParts();
}

void TitleCell::layoutParts() {
    const QRect content = PosterGridCell::contentRect(size());
    const int middle = kHeadingTop + int(kHeadingHeight) / 2;
    const int headingWidth = int(std::ceil(m_titleWidthConstraint));
    m_title->setGeometry(content.left(), kHeadingTop, headingWidth, int(kHeadingHeight));
    const int textLeft = content.left() + headingWidth + kStripGap;
    const int textHeight = int(TitleExtTextView::kSlotHeight);
    // A heading that leaves no room gives the text strip a width of 0, not a negative one.
    m_extTextView->setGeometry(textLeft, middle - textHeight / 2,
                               std::max(0, content.right() - textLeft), textHeight);
    const int imageHeight = int(m_extImageView->heightConstraint());
    // The pictures start where the text links really end, not at the end of the text strip's
    // frame, so with no text links they follow the heading directly.
    m_extImageView->setGeometry(textLeft + m_extTextView->contentWidth(), middle - imageHeight / 2,
                                int(std::ceil(m_extImageView->widthConstraint())), imageHeight);
    // QRect::right() is the last column inside, so the + 1 puts the button flush with the
    // content's edge.
    m_moreBtn->setGeometry(content.right() + 1 - kMoreWidth, middle - textHeight / 2, kMoreWidth,
                           textHeight);
}
