/*
 * Shows a playback failure as a small overlay label and works out the number it prints.
 * codeOfAnswer() reduces a source's answer to one code, textFor() puts a code into the sentence,
 * and the constructor styles, centres and shows the label at once. From then on an event filter on
 * the parent recentres it on each resize.
 */
#include "player/PlaybackFailureNotice.h"

#include "BaseKit/utils/Archivable.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kPixelSize = 16;
constexpr int kHorizontalPadding = 20;
constexpr int kVerticalPadding = 10;
constexpr qreal kCornerRadius = 6;
// As the control bar's shades and texts, so the line reads on black and on a picture.
const QColor kPlate(0, 0, 0, 150);
const QColor kTextColor(220, 220, 220);
} // namespace

PlaybackFailureNotice::PlaybackFailureNotice(qint64 code, QWidget *parent)
    : QLabel(parent), m_code(code) {
    setObjectName(QStringLiteral("PlaybackFailureNotice"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = this->font();
    font.setPixelSize(kPixelSize);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, kTextColor);
    setPalette(palette);
    setText(textFor(code));
    if (parent)
        parent->installEventFilter(this);
    centre();
    raise();
    show();
}

QString PlaybackFailureNotice::textFor(qint64 code) {
    return QString::fromUtf8(kText).arg(code);
}

// The first number that is not zero wins: status 404 with error code 7 gives 404, status 0 with
// code 7 gives 7.
qint64 PlaybackFailureNotice::codeOfAnswer(const QVariant &object, const HttpError &error) {
    if (error.isError()) {
        if (error.statusCode != 0)
            return error.statusCode;
        if (error.code != 0)
            return error.code;
        return HttpError::kBadServerResponse;
    }
    // The cast gives null when the answer holds no MacJsonData; the last return then supplies the
    // code.
    const auto envelope = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    if (envelope && envelope->err_code().integer() != MacJsonData::SuccessCode)
        return envelope->err_code().integer();
    return HttpError::kBadServerResponse;
}

void PlaybackFailureNotice::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPlate);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // QLabel::paintEvent() paints on this same widget, so this painter has to end first.
    painter.end();
    QLabel::paintEvent(event);
}

bool PlaybackFailureNotice::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    return QLabel::eventFilter(watched, event);
}

void PlaybackFailureNotice::centre() {
    adjustSize();
    // A notice 300 wide in a parent 800 wide lands at x = 250.
    if (const QWidget *parent = parentWidget())
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
}
