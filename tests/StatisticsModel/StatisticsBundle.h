// Writes the bundle property lists the statistics tests run with.
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

namespace StatisticsBundle {

// An XML property list of text and integer values; values that read as integers are
// written as integers.
inline bool writePlist(const QString &path, const QMap<QString, QString> &values) {
    QString body;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool isInteger = false;
        it.value().toLongLong(&isInteger);
        body += QStringLiteral("  <key>%1</key>\n").arg(it.key());
        body += isInteger ? QStringLiteral("  <integer>%1</integer>\n").arg(it.value())
                          : QStringLiteral("  <string>%1</string>\n").arg(it.value());
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n");
    f.write(body.toUtf8());
    f.write("</dict>\n</plist>\n");
    return true;
}

inline QMap<QString, QString> statisticsConfig(const QString &baseUrl) {
    return {{"version", "1.0"},
            {"reviewMode", "0"},
            {"developmentEnvironment", "0"},
            {"logLevel", "8"},
            {"logEnabled", "0"},
            {"enableCatchException", "1"},
            {"baseUrl", baseUrl},
            {"developmentBaseUrl", baseUrl + "/dev"}};
}

// A bundle folder with both lists; `dropKey` leaves one key out of StatisticsConfig.
inline bool write(const QString &dir, const QString &serviceBase, const QString &guidBase,
                  const QString &dropKey = {}) {
    QDir().mkpath(dir);
    auto stats = statisticsConfig(serviceBase + "/stat");
    stats.remove(dropKey);
    return writePlist(dir + "/StatisticsConfig.plist", stats) &&
           writePlist(dir + "/ServiceConfig.plist",
                      {{"guidBaseUrl", guidBase},
                       {"liveLogBaseUrl", serviceBase + "/live"},
                       {"cdnStatisticsBaseUrl", serviceBase + "/cdn"}});
}

} // namespace StatisticsBundle
