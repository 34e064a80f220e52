// The application's named images: one SVG per name in the Qt resources under
// ":/images/", found by the exact name, with or without ".png". Images are drawn at
// their SVG size in points, sharp at the screen's pixel ratio, and cached.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

class ImageRegistry {
public:
    static ImageRegistry &shared();

    // The resource path of a named image, or an empty text when there is none.
    static QString resourcePath(const QString &name);
    static bool exists(const QString &name) { return !resourcePath(name).isEmpty(); }

    // The shared image (null when the name is unknown). `devicePixelRatio` 0 takes the
    // primary screen's.
    QPixmap imageNamed(const QString &name, qreal devicePixelRatio = 0);
    // Drops the large images (placeholders, not icons) that nobody but the registry holds;
    // they are drawn again when next asked for.
    void releaseUnused();
    // Size in points, invalid when the name is unknown. Read once per image: screens ask
    // for their icons' sizes each time they are built.
    QSize sizeOfImage(const QString &name);

    // A copy of the named image that callers may change freely (null when unknown).
    static QImage imageDataWithName(const QString &name);
    // An image of `size` points filled with `color`.
    static QPixmap imageWithColor(const QColor &color, const QSize &size);

private:
    ImageRegistry() = default;
    QHash<QString, QPixmap> m_cache;
    // By resource path, so only the images there are (a fixed set) are kept.
    QHash<QString, QSize> m_sizes;
};
