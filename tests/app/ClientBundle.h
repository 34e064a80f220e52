// The bundle folder of a client that a test starts as a program: every address of its
// lists points at one fake service (the API, statistics, GUID, live log, CDN statistics,
// crash reports, account pages), and the network counts as up for the reachability hook.
#pragma once

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace ClientBundle {

inline bool writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A property list of text values, with `extra` (keys and values as XML) at its end.
inline QByteArray plist(const QList<QPair<QString, QString>> &values,
                        const QByteArray &extra = {}) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto &[key, value] : values)
        xml += "<key>" + key.toUtf8() + "</key><string>" + value.toHtmlEscaped().toUtf8() +
               "</string>\n";
    return xml + extra + "</dict></plist>\n";
}

// Writes the three lists and the "network" file into `folder` for the service at `base`;
// `service` adds values to the service list (a certificate pin).
inline bool write(const QString &folder, const QString &base,
                  const QList<QPair<QString, QString>> &service = {}) {
    QList<QPair<QString, QString>> serviceValues{{"guidBaseUrl", base},
                                                 {"liveLogBaseUrl", base + "/livelog"},
                                                 {"cdnStatisticsBaseUrl", base + "/cdnstat"},
                                                 {"crashReportUrl", base + "/crash/report"},
                                                 {"accountWebBaseUrl", base + "/account/"},
                                                 {"purchaseUrl", base + "/purchase/"}};
    serviceValues += service;
    return writeFile(folder + "/NetworkConfig.plist",
                     plist({{"version", "1.0"},
                            {"baseUrl", base + "/"},
                            {"developmentBaseUrl", base + "/"}},
                           "<key>reviewMode</key><integer>0</integer>"
                           "<key>developmentEnvironment</key><false/>"
                           "<key>logLevel</key><integer>0</integer><key>logEnabled</key><false/>"
                           "<key>requestTiemout</key><integer>30</integer>"
                           "<key>canStatistics</key><true/>\n")) &&
           writeFile(folder + "/StatisticsConfig.plist",
                     plist({{"version", "1.0"},
                            {"baseUrl", base + "/stat/"},
                            {"developmentBaseUrl", base + "/stat/"}},
                           "<key>reviewMode</key><integer>0</integer>"
                           "<key>developmentEnvironment</key><false/>"
                           "<key>logLevel</key><integer>0</integer><key>logEnabled</key><false/>"
                           "<key>enableCatchException</key><true/>\n")) &&
           writeFile(folder + "/ServiceConfig.plist", plist(serviceValues)) &&
           writeFile(folder + "/network", "online\n");
}

} // namespace ClientBundle
