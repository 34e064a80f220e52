// The client as its executable links it (helper_linkedclient): what a static library's
// own tests cannot see, because the linker leaves out the parts nothing refers to.
#include "account/VyroTVMyFavorites.h"
#include "account/VyroTVPlayRecords.h"

#include "support/FakeService.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

ProcessResult runHelper(const QString &home, const QStringList &arguments,
                        const QString &bundle = {}) {
    ProcessRunner helper(ProcessRunner::helperPath("app_helper_linkedclient"));
    helper.setHome(home);
    if (!bundle.isEmpty())
        helper.setEnv("VYROTV_BUNDLE_DIR", bundle);
    return helper.run(arguments, 30000);
}

QByteArray allLogFiles(const QString &folder) {
    QByteArray text;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

} // namespace

class TestLinkedClient : public QObject {
    Q_OBJECT
private slots:
    // The sign-in storage asks the play-record store through a question the client
    // installs; a program that never names the store must still get the answer.
    void havePlayRecordsIsAnsweredByTheStore() {
        QTemporaryDir home;
        ProcessResult result = runHelper(home.path(), {"playrecords"});
        QVERIFY2(result.ok(), result.err.constData());
        QCOMPARE(result.out.trimmed(), QByteArray("havePlayRecords=0 haveUserFavorites=0"));

        // Each question is answered by its own store: favourites alone, then records too.
        auto record = UserPlayRecordVideo::create();
        record->setVideoId(qint64(7));
        VyroTVMyFavorites favorites(home.path() + "/.cache/VyroTV/" + VyroTVMyFavorites::FileName);
        favorites.addFavorite(record);
        QVERIFY(favorites.save());
        result = runHelper(home.path(), {"playrecords"});
        QVERIFY2(result.ok(), result.err.constData());
        QCOMPARE(result.out.trimmed(), QByteArray("havePlayRecords=0 haveUserFavorites=1"));

        VyroTVPlayRecords store(home.path() + "/.cache/VyroTV/" + VyroTVPlayRecords::FileName);
        store.addRecord(record);
        QVERIFY(store.save());
        result = runHelper(home.path(), {"playrecords"});
        QVERIFY2(result.ok(), result.err.constData());
        QCOMPARE(result.out.trimmed(), QByteArray("havePlayRecords=1 haveUserFavorites=1"));
    }

    // With logging on at every level, a request whose path, arguments (the JSON text of
    // the module road's key) and answer body all hold the signed-in ticket leaves its lines
    // in the log file without the ticket, plain or percent-encoded.
    void theTicketNeverReachesALogFile() {
        const QString ticket = QStringLiteral("Tk-7f3a9/Q+z==");
        FakeService service;
        QVERIFY(service.start());
        service.routePrefix(
            "GET", "/v1/user/",
            FakeResponse::json(R"({"err_code":200,"err_msg":"ok","data":{"ticket":")" +
                               ticket.toUtf8() + R"("}})"));
        QTemporaryDir bundle;
        QFile config(bundle.filePath("NetworkConfig.plist"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        const QByteArray base = service.baseUrl().toString().toUtf8();
        config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>version</key><string>1.0</string>"
                     "<key>reviewMode</key><integer>0</integer>"
                     "<key>developmentEnvironment</key><false/>"
                     "<key>logLevel</key><integer>31</integer><key>logEnabled</key><true/>"
                     "<key>baseUrl</key><string>" +
                     base + "/</string><key>developmentBaseUrl</key><string>" + base +
                     "/</string><key>canStatistics</key><false/></dict></plist>\n");
        config.close();

        QTemporaryDir home;
        const ProcessResult result = runHelper(home.path(), {"logs", ticket}, bundle.path());
        QVERIFY2(result.ok(), result.err.constData());
        QCOMPARE(result.out.trimmed(), QByteArray("answered=1"));
        QCOMPARE(service.requestCount(), 1);

        const QByteArray logs = allLogFiles(home.path() + "/.local/state/VyroTV/Logs");
        // The lines themselves are there: the key with its arguments and the answer.
        QVERIFY2(logs.contains("/history Argument:{\"ticket\":\"\"}"), logs.constData());
        QVERIFY2(logs.contains("responseObject = {\"err_code\":200"), logs.constData());
        QVERIFY2(!logs.contains(ticket.toUtf8()), logs.constData());
        QVERIFY2(!logs.contains(QUrl::toPercentEncoding(ticket)), logs.constData());
    }
};

VYRO_TEST_MAIN_CORE(TestLinkedClient)
#include "tst_linkedclient.moc"
