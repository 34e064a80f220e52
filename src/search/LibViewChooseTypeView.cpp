/*
 * Draws the order bar and turns clicks on its two picture buttons into a chosen order, which the
 * delegate reads back as a request parameter. The constructor creates the child widgets, and
 * awakeFromNib then gives them pictures, sizes and colours. A click first updates the flag and the
 * pictures and then calls the delegate, whereas reset and restoreOrder change the same state
 * silently. The count and its prefix are created by the first updateVideoCount and moved by later
 * ones.
 */
#include "search/LibViewChooseTypeView.h"

#include "search/LibFilterLayout.h"
#include "search/LibViewConditionFilterButton.h"

#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/NibFactory.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <cfloat>

namespace {

// The bar's layout, bottom-left origin. The newest button stands at the bar's origin;
// its pictures leave the grid's left margin clear, so the visible buttons line up with
// the filter rows.
constexpr QSizeF kBarSize(996, 40);
const QRectF kNewestTitleRect(60, 3, 64, 26); // within its picture, top-left origin
// The hot picture has its clear margin elsewhere, so its title starts at 8 instead of 60; both
// title areas are 64 by 26.
const QRectF kHotTitleRect(8, 3, 64, 26);
const QRectF kLabelFrame(952, 8, 44, 20);
const QRectF kLineFrame(60, 39, 936, 1);
const char *const kLabelText = "部影片";
const char *const kNewestTitle = "最新";
const char *const kHotTitle = "最热";

QColor labelGrey() {
    return QColor::fromRgbF(0.1333f, 0.1333f, 0.1333f);
}
QColor lineGrey() {
    return QColor::fromRgbF(0.8667f, 0.8667f, 0.8667f);
}

// A button that shows a picture at its full size and its title in white over the part
// of the picture that looks like a button.
class PictureButton : public QAbstractButton {
public:
    PictureButton(const QString &title, const QRectF &titleRect, QWidget *parent)
        : QAbstractButton(parent), m_titleRect(titleRect) {
        setText(title);
        setFont(LibFilterLayout::font());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        QPalette palette = this->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        setPalette(palette);
    }
    // The widget keeps its size here; showImage decides whether it follows the picture.
    void setPicture(const QPixmap &picture) {
        m_picture = picture;
        update();
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so the picture and the title are both
    // drawn here, the title last so that it lies on top.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is the picture's size in logical pixels and the source its full pixel
        // rectangle, so a high-density picture is not drawn enlarged. Without a picture the title
        // still appears.
        if (!m_picture.isNull())
            painter.drawPixmap(QRectF(QPointF(0, 0), m_picture.deviceIndependentSize()), m_picture,
                               QRectF(m_picture.rect()));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(m_titleRect, Qt::AlignCenter, text());
    }

private:
    QRectF m_titleRect;
    QPixmap m_picture;
};

// Shared by the label, the number and the prefix, so the three pieces have the same font and
// vertical alignment and read as one line of text.
QLabel *countField(QWidget *parent) {
    auto *field = new QLabel(parent);
    field->setTextFormat(Qt::PlainText);
    field->setFont(LibFilterLayout::font());
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return field;
}

} // namespace

LibViewChooseTypeView *LibViewChooseTypeView::loadFromNib() {
    static const bool registered = (NibFactory::registerClass<LibViewChooseTypeView>(), true);
    Q_UNUSED(registered);
    return NibFactory::load<LibViewChooseTypeView>();
}

LibViewChooseTypeView::LibViewChooseTypeView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LibViewChooseTypeView"));
    resize(kBarSize.toSize());
    m_newestBtn = new PictureButton(QString::fromUtf8(kNewestTitle), kNewestTitleRect, this);
    m_popularBtn = new PictureButton(QString::fromUtf8(kHotTitle), kHotTitleRect, this);
    // Both signals end in handlers that check m_isEnable themselves, so a disabled bar still
    // receives clicks but ignores them.
    connect(m_newestBtn, &QAbstractButton::clicked, this, &LibViewChooseTypeView::clickNewest);
    connect(m_popularBtn, &QAbstractButton::clicked, this, &LibViewChooseTypeView::clickPopular);
    m_totalCountLabel = countField(this);
    m_totalCountLabel->setText(QString::fromUtf8(kLabelText));
    DesignGeometry::setFrame(m_totalCountLabel, kLabelFrame);
    m_line = new QWidget(this);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // line would stay invisible.
    m_line->setAutoFillBackground(true);
    DesignGeometry::setFrame(m_line, kLineFrame);
}

void LibViewChooseTypeView::awakeFromNib() {
    m_isChooseNewest = true;
    // The size is taken here because the popular button's position below is computed from this
    // button's width.
    showImage(m_newestBtn, kNewestChosenImage, true);
    DesignGeometry::setFrameOrigin(m_newestBtn, QPointF(0, 0));
    showImage(m_popularBtn, kHotImage, true);
    // Right next to the newest button, which stands at the bar's origin.
    DesignGeometry::setFrameOrigin(m_popularBtn, QPointF(m_newestBtn->width(), 0));

    QPalette palette = m_totalCountLabel->palette();
    palette.setColor(QPalette::WindowText, labelGrey());
    m_totalCountLabel->setPalette(palette);
    palette = m_line->palette();
    palette.setColor(QPalette::Window, lineGrey());
    m_line->setPalette(palette);
    m_isEnable = true;
}

// Both buttons are created as PictureButton in the constructor, which is what makes the
// static_cast valid; no other kind of button may be passed. The picture's name is kept as a
// property because the pixmap itself does not tell which state is shown.
void LibViewChooseTypeView::showImage(QAbstractButton *button, const char *name, bool takeSize) {
    const QString imageName = QString::fromLatin1(name);
    static_cast<PictureButton *>(button)->setPicture(ImageRegistry::shared().imageNamed(imageName));
    button->setProperty(kImageNameProperty, imageName);
    if (takeSize)
        button->resize(ImageRegistry::shared().sizeOfImage(imageName));
}

// The delegate is not called, so going back to "newest" does not ask for a new page by itself.
void LibViewChooseTypeView::reset() {
    m_isChooseNewest = true;
    showImage(m_newestBtn, kNewestChosenImage, false);
    showImage(m_popularBtn, kHotImage, false);
}

void LibViewChooseTypeView::clickNewest() {
    if (!m_isEnable)
        return;
    // The flag must be set before the delegate is called, because the delegate may ask
    // getOrderType for the order to request.
    m_isChooseNewest = true;
    showImage(m_newestBtn, kNewestChosenImage, false);
    showImage(m_popularBtn, kHotImage, false);
    if (LibViewChooseTypeViewDelegate *grid = delegate())
        grid->changeType();
}

void LibViewChooseTypeView::clickPopular() {
    if (!m_isEnable)
        return;
    // State and pictures change first, for the same reason as in clickNewest.
    showHot();
    if (LibViewChooseTypeViewDelegate *grid = delegate())
        grid->changeType();
}

void LibViewChooseTypeView::showHot() {
    m_isChooseNewest = false;
    // Each picture may have a size of its own; the buttons keep their places.
    const QRectF newest = DesignGeometry::frame(m_newestBtn);
    // Both frames are read before the pictures resize the buttons. QWidget::resize holds the top
    // left corner, while the bar's layout counts from the bottom left, so a picture of another
    // height would otherwise move a button's origin.
    const QRectF popular = DesignGeometry::frame(m_popularBtn);
    showImage(m_newestBtn, kNewestImage, true);
    showImage(m_popularBtn, kHotChosenImage, true);
    DesignGeometry::setFrameOrigin(m_newestBtn, newest.topLeft());
    DesignGeometry::setFrameOrigin(m_popularBtn, popular.topLeft());
}

void LibViewChooseTypeView::restoreOrder(bool newest) {
    if (newest)
        reset();
    else
        showHot();
}

// Lays the text out from right to left: the label stays fixed, the number ends where the label
// begins, and the prefix ends where the number begins. With the label at x 952 and a number 30
// wide, the number starts at 922 and the prefix at 908.
void LibViewChooseTypeView::updateVideoCount(qint32 count) {
    const QString text = QString::fromLatin1(kCountFormat).arg(count);
    const QRectF label = DesignGeometry::frame(m_totalCountLabel);
    const qreal h = label.height();
    const qreal w = QFontMetricsF(LibFilterLayout::font())
                        .boundingRect(QRectF(0, 0, FLT_MAX, h), Qt::AlignLeft | Qt::AlignTop, text)
                        .width();
    // Created once and reused, so repeated counts do not pile up labels.
    if (!m_videoNumStr) {
        m_videoNumStr = countField(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_videoNumStr->show();
    }
    m_videoNumStr->setText(text);
    DesignGeometry::setFrame(m_videoNumStr, QRectF(label.x() - w, label.y(), w, h));

    const qreal countX = label.x() - w;
    if (!m_totalStr) {
        m_totalStr = countField(this);
        m_totalStr->setText(QString::fromUtf8(kTotalPrefix));
        QPalette palette = m_totalStr->palette();
        palette.setColor(QPalette::WindowText, LibViewConditionFilterButton::valueGrey());
        m_totalStr->setPalette(palette);
        DesignGeometry::setFrame(
            m_totalStr, QRectF(countX - kTotalPrefixWidth, label.y(), kTotalPrefixWidth, h));
        m_totalStr->show();
    } else {
        // The prefix has a fixed width, so only its origin follows the number as that grows or
        // shrinks.
        DesignGeometry::setFrameOrigin(m_totalStr, QPointF(countX - kTotalPrefixWidth, label.y()));
    }

    // From the first count on, the label leaves the darker grey of awakeFromNib and takes the
    // colour of the prefix.
    QPalette palette = m_totalCountLabel->palette();
    palette.setColor(QPalette::WindowText, LibViewConditionFilterButton::valueGrey());
    m_totalCountLabel->setPalette(palette);
}

QString LibViewChooseTypeView::getOrderType() const {
    return QString::fromLatin1(m_isChooseNewest ? kOrderNewest : kOrderHot);
}
