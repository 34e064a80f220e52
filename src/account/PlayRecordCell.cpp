/*
 * Shows one record in a row with two looks. mouseEntered() and mouseExited() switch between them
 * and keep the hover flag, the visible widgets and the title colour in step. setCell() ends in the
 * plain look, so a reused row does not carry over the hover of its last record. The buttons lead
 * to clickPlay() and clickDelete(), which do nothing until both a delegate and a record are set.
 */
#include "account/PlayRecordCell.h"

#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "uikit/ImageRegistry.h"
#include "uikit/TrackingArea.h"

#include <QPainter>

namespace {
const QColor kGrey = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1);
// The platform's orange.
const QColor kOrange = QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1);

// The label's palette can be read but not changed in place, so an altered copy is set back.
void setColor(QLabel *label, const QColor &color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The image's name also serves as the object name, and the image's size becomes the button's. The
// button starts hidden and stays so until mouseEntered() shows it.
BaseButton *rowButton(QWidget *parent, const char *image) {
    auto *button = new BaseButton(parent);
    button->setObjectName(QString::fromLatin1(image));
    button->setImage(ImageRegistry::shared().imageNamed(QString::fromLatin1(image)));
    button->resize(ImageRegistry::shared().sizeOfImage(QString::fromLatin1(image)));
    button->hide();
    return button;
}
} // namespace

PlayRecordCell::PlayRecordCell(QWidget *parent)
    : CocoaXIBCell(parent), m_videoTitle(new QLabel(this)), m_videoStatusDes(new QLabel(this)),
      m_playBtn(rowButton(this, "PlayRecordPlay")),
      m_deleteBtn(rowButton(this, "PlayRecordDelete")) {
    setObjectName(QStringLiteral("PlayRecordCell"));
    resize(kSize);
    for (QLabel *label : {m_videoTitle.data(), m_videoStatusDes.data()}) {
        // Without this, QLabel would guess the format and could render a title that contains
        // markup as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        setColor(label, kGrey);
    }
    m_videoStatusDes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_playBtn, &BaseButton::singleClicked, this, &PlayRecordCell::clickPlay);
    connect(m_deleteBtn, &BaseButton::singleClicked, this, &PlayRecordCell::clickDelete);
}

PlayRecordCell::~PlayRecordCell() {
    m_delegate = nullptr;
    TrackingArea::clearTrackingAreas(this);
}

PlayRecordCell *PlayRecordCell::load() {
    // The comma expression registers the class while the static is initialised, which happens once
    // however often load() is called.
    static const bool registered = (registerCell<PlayRecordCell>(), true);
    (void)registered;
    return loadCell<PlayRecordCell>();
}

QString PlayRecordCell::statusText(const UserPlayRecordVideo &record) {
    if (record.isEnd().integer() != 0)
        return QString::fromUtf8(kFinished);
    // Minutes are not carried into hours and seconds are padded to two digits: 3725 gives
    // "62分05秒".
    const qint64 seconds = ModelValue(QVariant(record.playTime())).integer();
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PlayRecordCell::setCell(const std::shared_ptr<UserPlayRecordVideo> &record) {
    m_data = record;
    m_videoTitle->setText(record ? record->title() : QString());
    m_videoStatusDes->setText(record ? statusText(*record) : QString());
    // The areas from an earlier call go first, so that a row used for many records does not gather
    // them.
    TrackingArea::clearTrackingAreas(this);
    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
    mouseExited();
}

void PlayRecordCell::resizeEvent(QResizeEvent *) {
    const int h = height();
    // The watch state and the delete button both end 12 points from the right edge, at 218 in a
    // row 230 wide. They can share that space because one is hidden while the other shows.
    m_videoTitle->setGeometry(12, 0, width() - 90, h);
    m_videoStatusDes->setGeometry(width() - 82, 0, 70, h);
    m_deleteBtn->move(width() - 12 - m_deleteBtn->width(), (h - m_deleteBtn->height()) / 2);
    m_playBtn->move(m_deleteBtn->x() - 10 - m_playBtn->width(), (h - m_playBtn->height()) / 2);
}

void PlayRecordCell::paintEvent(QPaintEvent *) {
    // The fill lies behind the labels and buttons, since child widgets are painted after their
    // parent.
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), kOrange);
}

void PlayRecordCell::enterEvent(QEnterEvent *) {
    mouseEntered();
}

void PlayRecordCell::leaveEvent(QEvent *) {
    mouseExited();
}

void PlayRecordCell::mouseEntered() {
    m_hovered = true;
    m_videoStatusDes->hide();
    m_playBtn->show();
    m_deleteBtn->show();
    setColor(m_videoTitle, Qt::white);
    update();
}

void PlayRecordCell::mouseExited() {
    m_hovered = false;
    m_videoStatusDes->show();
    m_playBtn->hide();
    m_deleteBtn->hide();
    setColor(m_videoTitle, kGrey);
    update();
}

void PlayRecordCell::clickPlay() {
    if (m_delegate && m_data)
        m_delegate->playCell(m_data);
}

void PlayRecordCell::clickDelete() {
    if (m_delegate && m_data)
        m_delegate->deleteCell(m_data);
}
