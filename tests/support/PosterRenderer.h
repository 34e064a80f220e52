// Pictures the demo and test services draw on request, so no picture file is kept:
// "/poster/<w>x<h>/<colour>/<title>.png" is a PNG of that size in points, the title
// centred on a field of that colour (six hexadecimal digits).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <optional>

class PosterRenderer {
public:
    static constexpr const char *kPrefix = "/poster/";
    static constexpr int kMaxSide = 2000;

    struct Poster {
        QSize size;
        QColor colour;
        QString title;
    };
    // The poster a decoded request path names; nothing for any other path or one out of
    // bounds.
    static std::optional<Poster> parse(const QString &path);
    static QByteArray renderPng(const Poster &poster);
    // A PNG of one colour, for tests that check which picture arrived.
    static QByteArray solidPng(const QSize &size, const QColor &colour);
    // A path that names a poster (the title percent-encoded).
    static QString path(const QSize &size, const QColor &colour, const QString &title);
};
