/*
 * Checks the text, interval, GUID and hex helpers against exact expected results. A slot whose
 * name ends in _data fills a table, and Qt Test runs the slot of the same name once per row, where
 * QFETCH reads the columns by name and type. The calendar cases hand one fixed moment to the
 * helper as "now", so their results do not depend on the clock. Where a helper also writes through
 * a pointer, the slots check what a success puts there and what a miss leaves there.
 */
#include "BaseKit/utils/DateHumanInterval.h"
#include "BaseKit/utils/HexDataString.h"
#include "BaseKit/utils/StringDig.h"
#include "BaseKit/utils/StringGUID.h"
#include "BaseKit/utils/StringTimeInterval.h"

#include <QTest>

#include "support/TempHome.h"

#include <cmath>
#include <ctime>

class TestStringUtils : public QObject {
    Q_OBJECT

    // A fixed "now" in a zone without daylight saving keeps the calendar arithmetic
    // the same on every machine.
    const QDateTime m_now = QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0));

private slots:
    // Qt Test runs this once before the other slots. tzset() makes the C library take up the new
    // TZ value, which local-time conversions such as the one in standardDatetimeIsLocal() depend
    // on.
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    // Seconds are cut, not rounded: 3725.9 is 1 h, 2 min and 5.9 s and reads 01:02:05. The hour
    // field may grow past two digits, as 360000 / 3600 = 100 shows, and NaN must give the zero
    // text.
    void stringFromTimeInterval_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("fraction truncated") << 3725.9 << "01:02:05";
        QTest::newRow("just below a minute") << 59.999 << "00:00:59";
        QTest::newRow("hours not wrapped at 24") << 360000.0 << "100:00:00";
        QTest::newRow("not a number") << std::nan("") << "00:00:00";
    }
    void stringFromTimeInterval() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(StringTimeInterval::stringFromTimeInterval(seconds), text);
    }

    // The value differs from call to call, so many draws are tested; they make a stray value
    // likely to show but cannot prove the range. The upper bound is exclusive: 123400 + 9876599 =
    // 9999999, so 9999998 is the largest value accepted.
    void guidStaysInItsRange() {
        for (int i = 0; i < 5000; ++i) {
            bool ok = false;
            const quint64 v = StringGUID::GUID().toULongLong(&ok);
            QVERIFY(ok);
            QVERIFY(v >= 123400 && v < 123400 + 9876599);
        }
    }

    // Rows expect the largest unit that fits, with the remainder dropped: 7500 s is 2 h 5 min and
    // gives unit 3, amount 2. Units run from 1 for seconds to 7 for years, with 4, 5 and 6 for
    // days, weeks and months; "just now" is unit 0 with amount 0.
    void humanInterval_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<qint64>("amount");
        const QDateTime n = m_now;
        QTest::newRow("10 s: just now") << n.addSecs(-10) << 15LL << "刚刚" << 0LL << 0LL;
        QTest::newRow("20 s") << n.addSecs(-20) << 15LL << "20秒前" << 1LL << 20LL;
        QTest::newRow("3 min") << n.addSecs(-180) << 15LL << "3分钟前" << 2LL << 3LL;
        // The threshold only decides what counts as just now and is not subtracted: 240 s lies
        // below 300, while 360 s lies above it and still reads as the full 6 minutes.
        QTest::newRow("threshold 300: 4 min is just now")
            << n.addSecs(-240) << 300LL << "刚刚" << 0LL << 0LL;
        QTest::newRow("threshold 300: 6 min")
            << n.addSecs(-360) << 300LL << "6分钟前" << 2LL << 6LL;
        QTest::newRow("2 h 5 min") << n.addSecs(-7500) << 15LL << "2小时前" << 3LL << 2LL;
        QTest::newRow("9 days are a week and 2 days")
            << n.addDays(-9) << 15LL << "1周前" << 5LL << 1LL;
        // 7 * 86400 - 3600 = 601200 s, one hour short of a week, so the answer stays in days.
        QTest::newRow("6 days 23 h")
            << n.addSecs(-(7 * 86400 - 3600)) << 15LL << "6天前" << 4LL << 6LL;
        QTest::newRow("40 days: a month") << n.addDays(-40) << 15LL << "1月前" << 6LL << 1LL;
        // Months follow the calendar, not a fixed length. A month before 15 March 2024 is 15
        // February, 29 days earlier; one second less leaves 28 whole days, which is 4 weeks.
        QTest::newRow("a month less a second")
            << n.addMonths(-1).addSecs(1) << 15LL << "4周前" << 5LL << 4LL;
        QTest::newRow("15 months") << n.addMonths(-15) << 15LL << "1年前" << 7LL << 1LL;
        // The sign matters: 20 s ahead is further away than the threshold of 15 but still counts
        // as just now, while two days ahead keeps its minus sign in both text and amount.
        QTest::newRow("future seconds are just now")
            << n.addSecs(20) << 15LL << "刚刚" << 0LL << 0LL;
        QTest::newRow("future days count negative")
            << n.addDays(2) << 15LL << "-2天前" << 4LL << -2LL;
    }
    void humanInterval() {
        QFETCH(QDateTime, date);
        QFETCH(qint64, threshold);
        QFETCH(QString, text);
        QFETCH(qint64, unit);
        QFETCH(qint64, amount);
        // No row expects -1, so a call that fails to write its outputs cannot pass.
        qint64 u = -1, a = -1;
        QCOMPARE(DateHumanInterval::humanIntervalSinceNow(date, threshold, &u, &a, m_now), text);
        QCOMPARE(u, unit);
        QCOMPARE(a, amount);
        // Both outputs are optional; leaving them out must not change the text.
        QCOMPARE(DateHumanInterval::humanIntervalSinceNow(date, threshold, nullptr, nullptr, m_now),
                 text);
    }

    // An interval of exactly zero is a case apart from "just now": the text is empty and the
    // outputs keep their old values. The calls without a threshold behave as with 15 on either
    // side of it, at 14 s and 16 s.
    void humanIntervalOfNowIsEmptyAndLeavesOutputs() {
        qint64 u = -1, a = -1;
        QCOMPARE(DateHumanInterval::humanIntervalSinceNow(m_now, 15, &u, &a, m_now), QString(""));
        QCOMPARE(u, -1);
        QCOMPARE(a, -1);
        QCOMPARE(DateHumanInterval::humanIntervalSinceNow(m_now.addSecs(-14), m_now),
                 QString("刚刚"));
        QCOMPARE(DateHumanInterval::humanIntervalSinceNow(m_now.addSecs(-16), m_now),
                 QString("16秒前"));
    }

    // Midnight and 7 s in UTC is 08:00:07 in the zone set by initTestCase(), eight hours ahead.
    void standardDatetimeIsLocal() {
        const QDateTime utc(QDate(2024, 5, 1), QTime(0, 0, 7), Qt::UTC);
        QCOMPARE(DateHumanInterval::standardDatetime(utc), QString("2024-05-01 08:00:07"));
    }

    // The position is read as the start of the search and moved just past the closing marker. The
    // first "]" is at index 6, so it becomes 7; the second is the last character, so it becomes
    // the text length, 15. A miss leaves it alone, which lets a caller loop until nullopt. A null
    // pointer searches from the start.
    void stringBetweenWalksMatches() {
        const QString text = "x [one] y [two]";
        qint64 pos = 0;
        QCOMPARE(StringDig::stringBetween(text, &pos, "[", "]"), std::optional<QString>("one"));
        QCOMPARE(pos, 7);
        QCOMPARE(StringDig::stringBetween(text, &pos, "[", "]"), std::optional<QString>("two"));
        QCOMPARE(pos, text.size());
        QCOMPARE(StringDig::stringBetween(text, &pos, "[", "]"), std::nullopt);
        QCOMPARE(pos, text.size());
        QCOMPARE(StringDig::stringBetween(text, nullptr, "[", "]"), std::optional<QString>("one"));
    }

    void stringBetweenMisses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("no closing marker") << "a [b" << 0LL << "["
                                           << "]";
        QTest::newRow("no opening marker") << "a b]" << 0LL << "["
                                           << "]";
        // The search for the closing marker must start after the whole opening one. Past "((" only
        // "x)" is left, which holds no "(".
        QTest::newRow("closing inside the opening") << "((x)" << 0LL << "(("
                                                    << "(";
        QTest::newRow("position past the end") << "[a]" << 9LL << "["
                                               << "]";
        // QString::indexOf would count a negative start from the end; here it has to be a miss.
        QTest::newRow("negative position") << "[a]" << -1LL << "["
                                           << "]";
        QTest::newRow("empty marker") << "[a]" << 0LL << ""
                                      << "]";
    }
    void stringBetweenMisses() {
        QFETCH(QString, text);
        QFETCH(qint64, position);
        QFETCH(QString, open);
        QFETCH(QString, close);
        qint64 pos = position;
        QCOMPARE(StringDig::stringBetween(text, &pos, open, close), std::nullopt);
        QCOMPARE(pos, position);
    }

    // The optional separates two outcomes: input without a complete pair gives an empty string,
    // while bytes that do not decode in the chosen encoding give nullopt.
    void hexDataString_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<std::optional<QString>>("text");
        const int utf8 = QStringConverter::Utf8, latin1 = QStringConverter::Latin1;
        QTest::newRow("Chinese character") << "e5af86" << utf8 << std::optional<QString>("密");
        QTest::newRow("upper case") << "E5AF86" << utf8 << std::optional<QString>("密");
        QTest::newRow("one character") << "e" << utf8 << std::optional<QString>("");
        QTest::newRow("empty") << "" << utf8 << std::optional<QString>("");
        // Pairs are read from the left: 41 gives "A" and the lone 4 is dropped.
        QTest::newRow("odd last character ignored") << "414" << utf8 << std::optional<QString>("A");
        QTest::newRow("non-digit pair reads 0")
            << "zz41" << utf8 << std::optional<QString>(QString(QChar(0)) + "A");
        QTest::newRow("digit then junk reads the digit")
            << "4g" << latin1 << std::optional<QString>(QString(QChar(4)));
        // The pair is read as a signed number, so "-1" is minus one, whose low byte is ff; Latin-1
        // maps that to U+00FF.
        QTest::newRow("sign kept in the low byte")
            << "-1" << latin1 << std::optional<QString>("\u00ff");
        // The byte ff cannot occur in UTF-8, and one bad byte rejects the whole text although the
        // 41 after it would decode.
        QTest::newRow("invalid UTF-8") << "ff41" << utf8 << std::optional<QString>();
        QTest::newRow("truncated UTF-8") << "e5af" << utf8 << std::optional<QString>();
    }
    void hexDataString() {
        QFETCH(QString, hex);
        QFETCH(int, encoding);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(HexDataString::stringFromHexDataString(hex, QStringConverter::Encoding(encoding)),
                 text);
    }
};

VYRO_TEST_MAIN_CORE(TestStringUtils)
#include "tst_stringutils.moc"
