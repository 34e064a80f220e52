/*
 * Turns a request path into a poster description and draws it as PNG bytes in memory, with path as
 * the inverse that builds such a request. parse expects percent-decoding to have been done
 * already, while path encodes the title, so a decode belongs between the two. solidPng stands
 * apart and draws a plain field without text.
 */
#include "PosterRenderer.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

std::optional<PosterRenderer::Poster> PosterRenderer::parse(const QString &path) {
    static const QRegularExpression pattern(
        QStringLiteral("^/poster/(\\d{1,4})x(\\d{1,4})/([0-9A-Fa-f]{6})/(.+)\\.png$"));
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    // Four digits let through 0 and 9999, so the range is checked here, before an image of that
    // size is allocated.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return std::nullopt;
    return Poster{QSize(w, h), QColor(QLatin1Char('#') + match.captured(3)), match.captured(4)};
}

QByteArray PosterRenderer::renderPng(const Poster &poster) {
    QImage image(poster.size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(poster.size));
    QLinearGradient field(area.topLeft(), area.bottomRight());
    field.setColorAt(0, poster.colour.lighter(118));
    field.setColorAt(1, poster.colour.darker(128));
    painter.fillRect(area, field);
    // A soft ring in one corner gives each poster a little depth.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    // For 300x450 the ring is 247.5 across, centred at (255, 67.5), so the edges cut part of it
    // off.
    const qreal ring = std::max(area.width(), area.height()) * 0.55;
    painter.drawEllipse(QPointF(area.width() * 0.85, area.height() * 0.15), ring / 2, ring / 2);

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setWeight(QFont::Bold);
    const qreal side = std::min(area.width(), area.height());
    // Wide posters get larger type for their short side: 320x180 gives 36 pixels, 300x450 gives
    // 42.
    font.setPixelSize(std::max(10, int(side * (area.width() > area.height() ? 0.2 : 0.14))));
    painter.setFont(font);
    const QRectF textArea = area.adjusted(area.width() * 0.08, 0, -area.width() * 0.08, 0);
    painter.setPen(QColor(0, 0, 0, 70));
    painter.drawText(textArea.translated(1, 2), Qt::AlignCenter | Qt::TextWordWrap, poster.title);
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, poster.title);
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString PosterRenderer::path(const QSize &size, const QColor &colour, const QString &title) {
    // The title must go in last: its %20 for a space would be taken for a place marker by a later
    // arg().
    return QStringLiteral("/poster/%1x%2/%3/%4.png")
        .arg(size.width())
        .arg(size.height())
        .arg(colour.name().mid(1))
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(title)));
}

QByteArray PosterRenderer::solidPng(const QSize &size, const QColor &colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
