/*
 * Checks the path of a log line from a channel, through its mask and the ticket redaction, to the
 * loggers attached to it, and then how the rolling file logger keeps its files. Channel tests
 * catch lines in memory or in a temporary folder. File tests pass in a clock, so a day goes by
 * without waiting. Channels, shared loggers and the ticket provider are reached through static
 * calls and outlive a single test, so the provider is cleared after each one.
 */
#include "platform/LogFacility.h"
#include "platform/LogRedaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

#include <sys/stat.h>

namespace {

// Keeps lines in the order they arrive, so a test can count them and see the exact text a logger
// is given.
class RecordingLogger : public Logger {
public:
    void write(const QString &line) override { lines << line; }
    QStringList lines;
};

// A file that can't be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
QString readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Gives bare file names sorted by name; callers join them to the folder before opening one.
QStringList logFilesIn(const QString &folder) {
    return QDir(folder).entryList({"*.log"}, QDir::Files, QDir::Name);
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { LogRedaction::setTicketProvider({}); }

    void lineIsLocalTimeStampTwoSpacesAndMessage() {
        const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 12), Qt::LocalTime);
        QCOMPARE(LogFacility::formatLine(t, "hello"), QString("2024/03/05 07:08:09:012  hello"));
        // The same instant held in UTC must still print as local time. This row only tells the two
        // apart where the local zone differs from UTC.
        const QDateTime utc = t.toUTC();
        QCOMPARE(LogFacility::formatLine(utc, "x"), QString("2024/03/05 07:08:09:012  x"));
    }

    void maskMatchesFlagsByBit_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("passes");
        QTest::newRow("debug mask, debug line") << 8 << int(LogFlagDebug) << true;
        QTest::newRow("debug mask, error line") << 8 << int(LogFlagError) << false;
        QTest::newRow("error|warning, warning") << 3 << int(LogFlagWarning) << true;
        QTest::newRow("error|warning, info") << 3 << int(LogFlagInfo) << false;
        QTest::newRow("all, verbose") << 31 << int(LogFlagVerbose) << true;
        // A mask is a set of bits and not a threshold: 16 holds the verbose bit alone, so a debug
        // line, whose bit is 8, is dropped.
        QTest::newRow("verbose only, debug") << 16 << int(LogFlagDebug) << false;
        QTest::newRow("zero mask") << 0 << int(LogFlagError) << false;
    }
    void maskMatchesFlagsByBit() {
        QFETCH(int, mask);
        QFETCH(int, flag);
        QFETCH(bool, passes);
        LogChannel channel("mask");
        auto logger = std::make_shared<RecordingLogger>();
        channel.addLogger(logger);
        channel.setMask(mask);
        channel.log(flag, "line");
        QCOMPARE(logger->lines.size(), passes ? 1 : 0);
        QCOMPARE(channel.passes(flag), passes);
    }

    void modulesShareOneLoggerPerFolderAndFilterTheirOwnLines() {
        QTemporaryDir dir;
        auto file = LogFacility::fileLogger(dir.path());
        // The folder is spelled differently but is the same one, so the same logger must come
        // back.
        QCOMPARE(LogFacility::fileLogger(dir.path() + "/."), file);
        QCOMPARE(LogFacility::consoleLogger(), LogFacility::consoleLogger());

        LogChannel &network = LogFacility::channel("test.network");
        LogChannel &stats = LogFacility::channel("test.stats");
        // Addresses are compared: a name leads to one channel object, so a mask or logger set
        // through one reference is seen through the other.
        QCOMPARE(&LogFacility::channel("test.network"), &network);
        // A module loaded twice adds its loggers twice: each still gets every line once.
        for (int load = 0; load < 2; ++load) {
            network.setMask(LogFlagError);
            network.addLogger(file);
            stats.setMask(LogFlagDebug);
            stats.addLogger(file);
        }
        QCOMPARE(network.loggerCount(), 1);

        network.debug("network debug");
        network.error("network error");
        stats.debug("stats debug");
        stats.error("stats error");

        const QStringList files = logFilesIn(dir.path());
        QCOMPARE(files.size(), 1);
        const QStringList lines =
            readAll(dir.filePath(files.first())).split('\n', Qt::SkipEmptyParts);
        // Four lines were logged and each channel's mask lets one through: error alone for
        // network, debug alone for stats. Both land in the one shared file in the order they were
        // logged.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("  network error"));
        QVERIFY(lines[1].endsWith("  stats debug"));
        QVERIFY(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}  ")
                    .match(lines[0])
                    .hasMatch());
    }

    void rollsBySizeKeepingOneFile() {
        QTemporaryDir dir;
        RollingFileLogger::Options options;
        options.maximumFileSize = 100;
        RollingFileLogger logger(dir.path(), options);
        const QString line40(39, 'a'); // 40 bytes with the line break
        logger.write(line40);
        logger.write(line40);
        const QString first = logger.currentFilePath();
        logger.write(line40); // would make 120 bytes: a new file
        QVERIFY(logger.currentFilePath() != first);
        QCOMPARE(logFilesIn(dir.path()).size(), 1);
        QVERIFY(!QFile::exists(first));
        // Two lines make 80 bytes and fit the limit of 100. The third goes whole into the new
        // file, which therefore holds 40 bytes, and the full file is deleted.
        QCOMPARE(QFileInfo(logger.currentFilePath()).size(), 40);
    }

    void rollsByAgeAndRestartsIntoAYoungFile() {
        QTemporaryDir dir;
        QDateTime now(QDate(2024, 1, 1), QTime(12, 0));
        // Captures by reference, so moving now forward ages the file for the logger that holds
        // this clock.
        auto clock = [&now] { return now; };
        QString first;
        {
            RollingFileLogger logger(dir.path(), {}, clock);
            logger.write("one");
            first = logger.currentFilePath();
            // One second short of a day (86400 seconds), so the file is still young enough to go
            // on with.
            now = now.addSecs(86399);
            logger.write("two");
            QCOMPARE(logger.currentFilePath(), first);
        }
        {
            // A restart within the day goes on with the same file.
            RollingFileLogger logger(dir.path(), {}, clock);
            logger.write("three");
            QCOMPARE(logger.currentFilePath(), first);
            // The logger is still open here, so a line must have reached the file by the time
            // write() returns, and the restart must append and not truncate.
            QCOMPARE(readAll(first), QString("one\ntwo\nthree\n"));
            // 86399 + 1 makes exactly one day since the first line. The file rolls on reaching
            // that age, and the age counts from the first logger's start, not from the restart.
            now = now.addSecs(1);
            logger.write("four");
            QVERIFY(logger.currentFilePath() != first);
            QCOMPARE(logFilesIn(dir.path()).size(), 1);
            QCOMPARE(readAll(logger.currentFilePath()), QString("four\n"));
        }
    }

    // Only the user may read the logs: their folder (and every parent the logger makes) is
    // made 0700 and each new file created 0600, never wider for a moment, whatever the
    // umask; an older folder and the file a restart takes over are narrowed.
    void logsAreTheUsersAlone() {
        const mode_t umaskBefore = ::umask(0); // a file made with the default mode is 0666
        // Returns the permission bits of the path itself, without following a symbolic link. On
        // failure it gives 07777, which equals neither 0700 nor 0600, so a missing path fails the
        // checks.
        const auto modeOf = [](const QString &path) {
            struct stat st {};
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777
                                                                          : 07777u;
        };
        const QDateTime now(QDate(2024, 1, 1), QTime(12, 0));
        const auto clock = [now] { return now; };
        const QString home = qEnvironmentVariable("HOME");

        const QString fresh = home + "/fresh/VyroTV/Logs";
        RollingFileLogger made(fresh, {}, clock);
        made.write("first");
        const QString older = home + "/older/VyroTV/Logs";
        QVERIFY(QDir().mkpath(older));
        // Qt keeps one hex digit each for owner, user, group and other, so 0x7755 is mode 0755 and
        // the 0x6644 below is 0644.
        QVERIFY(QFile::setPermissions(older, QFileDevice::Permissions(0x7755)));
        // The name carries 11:00 on the day the clock stands at 12:00. The file is thus an hour
        // old, and the restarted logger takes it over instead of starting another.
        const QString young = older + "/VyroTV 2024-01-01--11-00-00-000.log";
        QFile file(young);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::Permissions(0x6644)));
        RollingFileLogger restarted(older, {}, clock);
        restarted.write("after");
        ::umask(umaskBefore);

        QCOMPARE(modeOf(home + "/fresh"), 0700u);
        QCOMPARE(modeOf(home + "/fresh/VyroTV"), 0700u);
        QCOMPARE(modeOf(fresh), 0700u);
        QCOMPARE(modeOf(made.currentFilePath()), 0600u);
        QCOMPARE(modeOf(older), 0700u);
        QCOMPARE(restarted.currentFilePath(), young);
        QCOMPARE(readAll(young), QString("before\nafter\n"));
        QCOMPARE(modeOf(young), 0600u);
    }

    void defaultFolderIsUnderTheStateHome() {
        QCOMPARE(LogFacility::defaultLogFolder(),
                 qEnvironmentVariable("XDG_STATE_HOME") + "/VyroTV/Logs");
    }

    void ticketNeverReachesALogger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The ticket is percent-encoded here ("+" as %2B), so a search for its plain text would
        // miss it; the query parameter is emptied by its name.
        QTest::newRow("URL query, middle") << "http://h/v1/a?appVersion=1&ticket=T0KEN%2Bx&mac=M"
                                           << "http://h/v1/a?appVersion=1&ticket=&mac=M";
        // This value is not the current ticket, yet it is emptied too, since in a query the name
        // alone decides.
        QTest::newRow("URL query, end") << "http://h/a?ticket=abc"
                                        << "http://h/a?ticket=";
        QTest::newRow("empty ticket stays") << "http://h/a?ticket=&x=1"
                                            << "http://h/a?ticket=&x=1";
        // The whole parameter name has to match; one that merely ends in "ticket" keeps its value.
        QTest::newRow("other parameter named like it") << "http://h/a?myticket=keep"
                                                       << "http://h/a?myticket=keep";
        QTest::newRow("body holding the current ticket") << "{\"ticket\":\"T0KEN+x\",\"n\":1}"
                                                         << "{\"ticket\":\"\",\"n\":1}";
        // The key is "t", which gives no hint, so only the provider's current value can find the
        // ticket here.
        QTest::newRow("module key with arguments")
            << "Method:GET Url:http://h/e Argument:{t = T0KEN+x;}"
            << "Method:GET Url:http://h/e Argument:{t = ;}";
    }
    void ticketNeverReachesALogger() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        LogRedaction::setTicketProvider([] { return QString("T0KEN+x"); });
        LogChannel channel("redaction");
        auto logger = std::make_shared<RecordingLogger>();
        channel.addLogger(logger);
        // 31 sets the five lowest bits, debug's 8 among them, so the line isn't dropped by the
        // mask.
        channel.setMask(31);
        channel.debug(text);
        QCOMPARE(logger->lines.size(), 1);
        // Skips the stamp: 23 characters of date and time plus two spaces make 25.
        QCOMPARE(logger->lines[0].mid(25), expected);
    }
};

VYRO_TEST_MAIN_CORE(TestLogging)
#include "tst_logging.moc"
