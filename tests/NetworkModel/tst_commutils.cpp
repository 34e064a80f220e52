#include "NetworkModel/CommUtils.h"

#include <QTest>

#include "support/TempHome.h"

#include <ctime>

class TestCommUtils : public QObject {
    Q_OBJECT

    const QDateTime m_now = QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0));

private slots:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void returnUploadTime_data() {
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now counts one minute") << 5.0 << "1分钟前";
        QTest::newRow("119 s still one minute") << 119.0 << "1分钟前";
        QTest::newRow("150 s") << 150.0 << "2分钟前";
        QTest::newRow("59 min 59 s") << 3599.0 << "59分钟前";
        QTest::newRow("exactly an hour") << 3600.0 << "";
        QTest::newRow("just over an hour") << 3600.5 << "1小时前";
        QTest::newRow("7199 s still one hour") << 7199.0 << "1小时前";
        QTest::newRow("5 h") << 18000.0 << "5小时前";
        QTest::newRow("exactly a day") << 86400.0 << "";
        QTest::newRow("a day and a minute: date") << 86460.0 << "2024-03-14 11:59";
        QTest::newRow("in the future: one minute") << -600.0 << "1分钟前";
    }
    void returnUploadTime() {
        QFETCH(double, secondsAgo);
        QFETCH(QString, text);
        const double moment = double(m_now.toSecsSinceEpoch()) - secondsAgo;
        QCOMPARE(CommUtils::returnUploadTime(moment, m_now), text);
    }

    void getCDN_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("http URL") << "http://cdn.example.test/live/1.m3u8"
                                  << "cdn.example.test";
        QTest::newRow("no path") << "http://cdn.example.test"
                                 << "cdn.example.test";
        QTest::newRow("eight characters") << "http://a"
                                          << "";
        QTest::newRow("nine characters") << "http://ab"
                                         << "ab";
    }
    void getCDN() {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(CommUtils::getCDN(url), host);
    }
};

VYRO_TEST_MAIN_CORE(TestCommUtils)
#include "tst_commutils.moc"
