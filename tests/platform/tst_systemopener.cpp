#include "platform/SystemOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

using Kind = SystemOpener::Call::Kind;

class TestSystemOpener : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SystemOpener::setRecording(true); }
    void init() { SystemOpener::clearRecordedCalls(); }

    void opensOnlyWebUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://vyro.example/account?x=1" << true;
        QTest::newRow("http, upper-case scheme") << "HTTP://vyro.example/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void opensOnlyWebUrls() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QCOMPARE(SystemOpener::openURL(QUrl(url)), opened);
        QCOMPARE(SystemOpener::recordedCalls().size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(SystemOpener::recordedCalls().first().kind, Kind::Url);
    }

    void opensOnlyExistingFiles() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Setup.deb");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!SystemOpener::openFile(dir.filePath("missing.deb")));
        QVERIFY(!SystemOpener::openFile(dir.path()));
        QVERIFY(!SystemOpener::openFile(QString()));
        QVERIFY(SystemOpener::openFile(file));
        QCOMPARE(SystemOpener::recordedCalls(),
                 QList<SystemOpener::Call>({{Kind::File, QFileInfo(file).absoluteFilePath()}}));
    }
};

VYRO_TEST_MAIN_CORE(TestSystemOpener)
#include "tst_systemopener.moc"
