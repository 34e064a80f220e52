/*
 * Shows one channel as a clickable tile with a normal and a selected look. setContent puts in the
 * built-in pictures first and then requests the service's two, each kept in its own slot. An
 * arriving picture is matched to its look by the slot its request sits in, stored, and applied
 * through a queued call if that look is still showing. Clicks travel from the covering button to
 * the delegate, and the tile does not change its own look on a click.
 */
#include "browse/ChannelListItemView.h"

#include "browse/ChannelData.h"
#include "browse/PosterPictureView.h"

#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/OTWebImageDownloadRequest.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>

namespace {
// The comma expression registers the class with NibFactory during static initialisation; the
// variable exists only to make that happen.
[[maybe_unused]] const bool channelListItemViewRegistered =
    (NibFactory::registerClass<ChannelListItemView>(), true);

// Where the icon's centre and the title lie in the tile.
constexpr int kIconCentreY = 36;
// The title spans 60 to 78 of the tile's 91 points, clear of the bottom line at 90.
constexpr int kTitleTop = 60;
constexpr int kTitleHeight = 18;

} // namespace

ChannelListItemView::ChannelListItemView(QWidget *parent)
    : QWidget(parent), m_background(new QWidget(this)), m_bottomLine(new QWidget(this)),
      m_button(new BaseButton(this)), m_title(new QLabel(this)), m_icon(new QLabel(this)) {
    // size() is the class's own static 83 x 91, not the widget's current size. The resize has to
    // come first, since the children below are placed from rect(), width() and height().
    resize(size());
    m_background->setGeometry(rect());
    VyrotvMacMethod::setBackgroundColor(m_background, selectedBackgroundColor());
    m_background->hide();
    m_bottomLine->setGeometry(0, height() - 1, width(), 1);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setPixelSize(13);
    m_title->setFont(font);
    m_title->setGeometry(0, kTitleTop, width(), kTitleHeight);
    // The button takes the whole tile's click and draws nothing.
    m_button->setGeometry(rect());
    m_button->setCursor(Qt::PointingHandCursor);
    // The labels were created after the button and so lie above it; raising it lets it receive
    // clicks over the icon and title too.
    m_button->raise();
    showIcon(QPixmap());
}

ChannelListItemView::~ChannelListItemView() {
    cancelRequests();
}

ChannelListItemView *ChannelListItemView::loadFromNib() {
    return VyrotvMacMethod::loadFromNib<ChannelListItemView>();
}

// The click is connected here and not in the constructor, so a tile reports nothing until this has
// run. A second call would connect again and report each click twice.
void ChannelListItemView::awakeFromNib() {
    VyrotvMacMethod::setBackgroundColor(m_bottomLine, QColor(204, 204, 204));
    connect(m_button, &BaseButton::singleClicked, this, &ChannelListItemView::buttonAction);
}

std::pair<QString, QString> ChannelListItemView::builtInImageNames(qint64 channelId) {
    static const char *const names[] = {"Recom", "Variety",     "Teleplay", "Movie",    "Cartoon",
                                        "Music", "Documentary", "News",     "Original", "Life"};
    if (channelId < 2 || channelId > 11)
        return {};
    // The table starts at channel 2: id 2 reads index 0 and gives ChannelRecomNor and
    // ChannelRecomDis, and id 11 reads index 9, ChannelLifeNor and ChannelLifeDis.
    const QString stem = QStringLiteral("Channel") + QString::fromLatin1(names[channelId - 2]);
    return {stem + QStringLiteral("Nor"), stem + QStringLiteral("Dis")};
}

// Earlier requests are cancelled first, so a late picture of the previous channel cannot land in
// this one. Null data uses id 0, which has no built-in pictures, and leaves the tile blank. The
// tile ends in the normal look, so a caller that wants it selected must say so afterwards.
void ChannelListItemView::setContent(const std::shared_ptr<ChannelData> &data) {
    cancelRequests();
    m_data = data;
    m_title->setText(data ? data->channelName() : QString());
    const auto [normal, selected] = builtInImageNames(data ? data->channelId().integer() : 0);
    m_iconNormal = normal.isEmpty() ? QPixmap() : ImageRegistry::shared().imageNamed(normal);
    m_iconSelect = selected.isEmpty() ? QPixmap() : ImageRegistry::shared().imageNamed(selected);
    if (data) {
        // Both slots are set before either starts: a picture still decoded arrives inside start().
        m_iconNormalRequest = makeRequest(data->iconUrl());
        m_iconSelectRequest = makeRequest(data->iconSelectUrl());
        for (const auto &request : {m_iconNormalRequest.get(), m_iconSelectRequest.get()}) {
            if (request) {
                request->setDelegate(this);
                request->start();
            }
        }
    }
    setNormalStatus();
}

std::unique_ptr<OTWebImageDownloadRequest> ChannelListItemView::makeRequest(const QString &url) {
    const QUrl escaped = PosterPictureView::escapedURL(url);
    // An address that escapes to nothing makes no request, and the built-in picture stays.
    return escaped.isEmpty() ? nullptr : OTWebImageDownloadRequest::requestWithURL(escaped);
}

void ChannelListItemView::cancelRequests() {
    for (auto *slot : {&m_iconNormalRequest, &m_iconSelectRequest}) {
        if (*slot)
            (*slot)->cancel();
        slot->reset();
    }
}

void ChannelListItemView::buttonAction() {
    if (m_delegate)
        m_delegate->didSelectItemView(this);
}

// Centres the picture across the tile and on y 36, using its size in device-independent pixels. A
// 40 x 40 picture goes to x (83 - 40) / 2 = 21 and y 36 - 20 = 16; a null one shrinks the label to
// nothing.
void ChannelListItemView::showIcon(const QPixmap &picture) {
    const QSize size = picture.isNull() ? QSize(0, 0) : picture.deviceIndependentSize().toSize();
    m_icon->setPixmap(picture);
    m_icon->setGeometry((width() - size.width()) / 2, kIconCentreY - size.height() / 2,
                        size.width(), size.height());
}

void ChannelListItemView::setNormalStatus() {
    m_status = Normal;
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, titleColor());
    m_title->setPalette(palette);
    showIcon(m_iconNormal);
    m_background->hide();
}

void ChannelListItemView::setSelectedStatus() {
    m_status = Selected;
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(palette);
    showIcon(m_iconSelect);
    m_background->show();
    // The fill must lie beneath the labels, or it would cover the icon and the white title.
    m_background->lower();
}

void ChannelListItemView::otWebImageDownloadRequestDownloadSuccessed(
    OTWebImageDownloadRequest *request, const QByteArray &, bool) {
    // Data that did not decode to an image leaves the present picture in place.
    if (request->image().isNull())
        return;
    const QPixmap picture = QPixmap::fromImage(request->image());
    const bool normal = request == m_iconNormalRequest.get();
    if (!normal && request != m_iconSelectRequest.get())
        return;
    (normal ? m_iconNormal : m_iconSelect) = picture;
    // The look is applied again once this delivery is over, and only when the tile still
    // shows the look the picture is for.
    QMetaObject::invokeMethod(
        this,
        [this, normal] {
            // The status is read when the queued call runs, not when the picture came, as the tile
            // may have been selected in between. A picture for the other look is already stored
            // and appears at the next switch. Qt drops the call if the tile is destroyed first.
            if (normal && m_status == Normal)
                setNormalStatus();
            else if (!normal && m_status == Selected)
                setSelectedStatus();
        },
        Qt::QueuedConnection);
}
