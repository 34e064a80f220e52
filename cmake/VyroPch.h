// Precompiled once per library and test program (vyro_precompile in Vyro.cmake) and read
// before every source of it: the standard and Qt headers most sources include, which
// otherwise take most of each compile. Headers of a Qt module count only where the target
// links the module (its headers are then on the include path). Keep it to headers outside
// the project, so editing our own headers does not rebuild it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#if __has_include(<QPainter>)
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#endif

#if __has_include(<QWidget>)
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#endif

#if __has_include(<QTest>)
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#endif
