// Saves a widget as it is drawn now to $VYRO_TEST_BINARY_DIR/screenshots/<name>.png, so
// the screens of a test run can be looked at.
#pragma once

#include <QDir>
#include <QWidget>

inline QString saveScreenshot(QWidget *widget, const QString &name) {
    const QString root = qEnvironmentVariable("VYRO_TEST_BINARY_DIR", QDir::tempPath());
    const QString dir = root + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}
