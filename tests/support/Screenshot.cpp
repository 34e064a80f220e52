/*
 * Renders a widget into a pixmap and writes it as a PNG in a folder made on demand, giving an
 * empty path at the first step that fails.
 */
#include "Screenshot.h"

#include "ProcessRunner.h"

#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

QString Screenshot::folder() {
    return ProcessRunner::binaryDir() + QStringLiteral("/screenshots");
}

QString Screenshot::save(QWidget *widget, const QString &name) {
    if (!widget)
        return {};
    // The name becomes one file name, whatever the caller passed.
    QString safe = name;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    // A leading dot would hide the file, so ".." becomes "shot.."; an empty name becomes "shot".
    if (safe.isEmpty() || safe.startsWith('.'))
        safe.prepend(QStringLiteral("shot"));
    if (!QDir().mkpath(folder()))
        return {};
    widget->ensurePolished();
    const QPixmap picture = widget->grab();
    const QString path = folder() + QLatin1Char('/') + safe + QStringLiteral(".png");
    if (picture.isNull() || !picture.save(path, "PNG"))
        return {};
    return path;
}
