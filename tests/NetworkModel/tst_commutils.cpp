/*
 * Exercises the sign-in state, the review account, the settings flags and two small text helpers.
 * Signing in means two separate entries in the credential store, a ticket and an archived user
 * record, so the tests save, clear and check both. The program plays two parts: started with
 * --child it carries out the listed operations and prints the state, otherwise it runs the test
 * slots. Parent and child use the same store scope, which lets a slot see what a fresh process
 * finds. init() clears the store entries before each slot but leaves the settings flags alone.
 */
#include "NetworkModel/CommUtils.h"

#include "BaseKit/utils/Encoding.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/UserInfoData.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTextStream>

#include "support/TempHome.h"

#include <ctime>

namespace {

// One line describing the stored sign-in state.
QString describeSignIn() {
    // The record is used without a null check because getUserInfo() returns an empty one when
    // nothing is stored; only the VIP part may be absent.
    const auto user = CommUtils::getUserInfo();
    const auto vip = user->vipInfo();
    // The ticket appears twice, first from its own entry and later from the record, so a mismatch
    // between the two would show. With nothing stored, the seven fields join to "out||||||-".
    return QStringList{CommUtils::isLogin() ? "in" : "out",
                       CommUtils::getUserTicket(),
                       user->uid().text(),
                       user->nickname(),
                       user->ticket(),
                       user->avatar(),
                       vip ? vip->vipExpiretime() : "-"}
        .join('|');
}

// The ticket is put into the record only; a caller that wants to be signed in must also pass it to
// saveUserTicket(). The nickname contains the uid, which makes records easy to tell apart.
std::shared_ptr<UserInfoData> makeUser(qint64 uid, const QString &ticket) {
    auto user = UserInfoData::create();
    user->setUid(uid);
    user->setNickname(QStringLiteral("观众%1").arg(uid));
    user->setTicket(ticket);
    user->setAvatar("http://127.0.0.1/avatar.png");
    auto vip = VipInfo::create();
    vip->setVipExpiretime("2030-01-01");
    user->setVipInfo(vip);
    return user;
}

// The second process: "--child <scope> <op>..." with the ops "show" (print the state),
// "signin <uid> <ticket>" and "signout".
int runChild(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Drops the program path and "--child", leaving the scope at index 0 and the operations from
    // index 1.
    const QStringList args = app.arguments().mid(2);
    // Has to come before the first read or write, so that the operations reach the parent's
    // entries.
    CredentialStore::shared().setScope(args.value(0));
    QTextStream out(stdout);
    // The index moves inside the body because operations differ in length. For "signin 7 T7 show"
    // it goes from 1 to 2 for the name, to 4 past the operands and to 5 after "show". Missing
    // operands read as empty strings.
    for (int i = 1; i < args.size();) {
        const QString op = args[i++];
        if (op == "show") {
            out << describeSignIn() << "\n";
        } else if (op == "signin") {
            const auto user = makeUser(args.value(i).toLongLong(), args.value(i + 1));
            i += 2;
            CommUtils::saveUserTicket(user->ticket());
            CommUtils::saveUserData(user);
        } else if (op == "signout") {
            // An empty ticket keeps its entry, whereas a null record removes its own. The
            // persistence test relies on this pair of calls to describe a signed-out client.
            CommUtils::saveUserTicket(QString(""));
            CommUtils::saveUserData(nullptr);
        }
    }
    // As the client ends: the keyring takes the changes first.
    CredentialStore::shared().finishBeforeQuit();
    return 0;
}

} // namespace

class TestCommUtils : public QObject {
    Q_OBJECT

    const QDateTime m_now = QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0));
    // Contains the process id, so test runs going on side by side do not touch each other's
    // entries.
    QString m_scope;

    // Runs this same executable as a second process and returns the lines it printed, without
    // blank ones.
    QStringList child(const QStringList &ops) {
        // Changes reach the keyring with a delay, and the child reads from there, so pending ones
        // must land before it starts. qFatal ends the run because the bare return in QVERIFY does
        // not fit a function that returns a value.
        if (!CredentialStore::shared().waitForPendingCalls(30000))
            qFatal("the keyring did not take this process's changes");
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), QStringList{"--child", m_scope} + ops);
        if (!p.waitForFinished(30000))
            qFatal("sign-in child did not finish");
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // Removes the ticket and record of both the normal and the review account; leaving one out
    // would let a slot's result depend on the slot before it.
    static void clearAll() {
        for (const QString &key : {CommUtils::UserTicketKey, CommUtils::UserInfoKey,
                                   CommUtils::ReviewTicketKey, CommUtils::ReviewUserInfoKey})
            CredentialStore::shared().remove(key);
    }

private slots:
    // Qt Test calls this before the first init(), so the clearing there already works in this
    // run's own scope.
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        m_scope = QStringLiteral("test-commutils-%1").arg(QCoreApplication::applicationPid());
        CredentialStore::shared().setScope(m_scope);
    }
    void init() { clearAll(); }
    // init() clears before a slot and not after it, so the last slot's entries need this extra
    // pass.
    void cleanupTestCase() { clearAll(); }

    void nothingStoredIsSignedOut() {
        QVERIFY(!CommUtils::isLogin());
        QCOMPARE(CommUtils::getUserTicket(), QString(""));
        const auto user = CommUtils::getUserInfo();
        QVERIFY(user);
        QVERIFY(user->toDictionary().isEmpty());
    }

    // An empty ticket and no ticket both mean signed out, but they are stored differently: the
    // first leaves an empty entry, the second deletes the entry.
    void ticketDecidesSignedIn_data() {
        QTest::addColumn<std::optional<QString>>("ticket");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("empty ticket")
            << std::optional<QString>("") << false << std::optional<QString>("");
        QTest::newRow("one character")
            << std::optional<QString>("t") << true << std::optional<QString>("t");
        QTest::newRow("none deletes the entry")
            << std::optional<QString>() << false << std::optional<QString>();
    }
    void ticketDecidesSignedIn() {
        QFETCH(std::optional<QString>, ticket);
        QFETCH(bool, signedIn);
        QFETCH(std::optional<QString>, stored);
        // Starting from a stored ticket makes the "none" row show a real deletion and the other
        // rows a real replacement.
        CommUtils::saveUserTicket(QString("previous"));
        CommUtils::saveUserTicket(ticket);
        QCOMPARE(CommUtils::isLogin(), signedIn);
        QCOMPARE(CommUtils::getUserTicket(), ticket.value_or(""));
        QCOMPARE(CredentialStore::shared().value(CommUtils::UserTicketKey), stored);
    }

    // The record lives in the credential store as the Base64 text of its archive.
    void recordStoredAsArchiveText() {
        CommUtils::saveUserData(makeUser(42, "T42"));
        const auto text = CredentialStore::shared().value(CommUtils::UserInfoKey);
        QVERIFY(text);
        // Without this option Qt skips characters that are not Base64; with it, one such character
        // gives an empty result and fails the next check.
        const QByteArray archive =
            QByteArray::fromBase64(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(!archive.isEmpty());
        // Encoding the decoded bytes again must give the identical text, which rules out line
        // breaks or another Base64 variant in the entry.
        QCOMPARE(Encoding::base64EncodedString(archive), *text);
        const auto user = std::dynamic_pointer_cast<UserInfoData>(
            KeyedArchiver::unarchiveObjectWithData(archive).value<ArchivablePtr>());
        QVERIFY(user);
        QCOMPARE(user->uid().integer(), 42);
        QCOMPARE(CommUtils::getUserInfo()->nickname(), QString("观众42"));
    }

    // What one process signs in, the next one finds; a sign-out leaves an empty ticket
    // entry and no record for the one after. (This process keeps its own copy of what
    // it read before, so only fresh processes are asked.)
    void signInPersistsAcrossProcesses() {
        const QString in = "in|T7|7|观众7|T7|http://127.0.0.1/avatar.png|2030-01-01";
        QCOMPARE(child({"signin", "7", "T7", "show"}), QStringList{in});
        // "show" comes first, so this process prints what the one before it left and only then
        // signs out. The third process sees the result of that.
        QCOMPARE(child({"show", "signout"}), QStringList{in});
        QCOMPARE(child({"show"}), QStringList{"out||||||-"});
    }

    void signOutInProcess() {
        CommUtils::saveUserTicket(QString("T1"));
        CommUtils::saveUserData(makeUser(1, "T1"));
        CommUtils::saveUserTicket(QString(""));
        CommUtils::saveUserData(nullptr);
        QVERIFY(!CommUtils::isLogin());
        // The two entries end differently: the ticket stays as an empty string, the record is
        // gone.
        QCOMPARE(CredentialStore::shared().value(CommUtils::UserTicketKey),
                 std::optional<QString>(""));
        QCOMPARE(CredentialStore::shared().value(CommUtils::UserInfoKey), std::nullopt);
        QVERIFY(CommUtils::getUserInfo()->toDictionary().isEmpty());
    }

    // A damaged or foreign entry reads as a fresh empty record.
    void unreadableRecordGivesEmptyOne_data() {
        QTest::addColumn<QString>("stored");
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(
            QVariant::fromValue(ArchivablePtr(makeUser(3, "T3"))));
        // The rows fail at successive stages. This one is not valid Base64; the next decodes but
        // holds half an archive; the one after unarchives well but yields a VipInfo instead of a
        // user record.
        QTest::newRow("not Base64 of an archive") << "garbage!";
        QTest::newRow("truncated archive")
            << QString::fromLatin1(archive.left(archive.size() / 2).toBase64());
        QTest::newRow("another class")
            << QString::fromLatin1(KeyedArchiver::archivedDataWithRootObject(
                                       QVariant::fromValue(ArchivablePtr(VipInfo::create())))
                                       .toBase64());
        QTest::newRow("empty text") << "";
    }
    void unreadableRecordGivesEmptyOne() {
        QFETCH(QString, stored);
        // Written directly to the store, since saveUserData() would only produce readable records.
        CredentialStore::shared().setValue(CommUtils::UserInfoKey, stored);
        const auto user = CommUtils::getUserInfo();
        QVERIFY(user);
        QVERIFY(user->toDictionary().isEmpty());
    }

    // The review account: a record without a ticket stores the configured stand-in, and
    // rewriting makes the review account the signed-in one.
    void reviewAccount() {
        QCOMPARE(CommUtils::getReviewTicket(), QString(""));
        QCOMPARE(CommUtils::reviewStandInTicket(), QString("ticket"));
        CommUtils::reWriteReviewTicket(); // nothing stored: nothing changes
        QVERIFY(!CommUtils::isLogin());

        // An empty ticket is replaced when the record is saved, not when it is read. The null
        // ticket further down takes the same path, with the newly configured text.
        CommUtils::saveReviewTicket(makeUser(9, ""));
        QCOMPARE(CommUtils::getReviewTicket(), QString("ticket"));
        CommUtils::setReviewStandInTicket("review-stand-in");
        CommUtils::saveReviewTicket(makeUser(9, QString()));
        QCOMPARE(CommUtils::getReviewTicket(), QString("review-stand-in"));
        // The configured text is static and would carry over into later slots; nullopt withdraws
        // it.
        CommUtils::setReviewStandInTicket(std::nullopt);

        CommUtils::saveReviewTicket(makeUser(10, "R10"));
        // Saving a review record does not sign anyone in. Only reWriteReviewTicket() carries its
        // ticket and record over to the normal entries.
        QVERIFY(!CommUtils::isLogin());
        CommUtils::reWriteReviewTicket();
        QCOMPARE(describeSignIn(),
                 QString("in|R10|10|观众10|R10|http://127.0.0.1/avatar.png|2030-01-01"));

        CommUtils::saveReviewTicket(nullptr); // removes the record only
        QCOMPARE(CredentialStore::shared().value(CommUtils::ReviewUserInfoKey), std::nullopt);
        // The review ticket has its own entry, so it survives the removal of the record.
        QCOMPARE(CommUtils::getReviewTicket(), QString("R10"));
    }

    // Absent flags read as their designed defaults; every write reaches the file.
    void userDefaultsFlags() {
        // These checks need flags nobody has written yet. init() does not reset settings, so a
        // slot that runs earlier must not save any of them.
        QVERIFY(CommUtils::getNonWifiAlter());
        QVERIFY(!CommUtils::getNonWifiDownload());
        QVERIFY(!CommUtils::getPlayRecordsClick() && !CommUtils::getUserFavoritesClick() &&
                !CommUtils::getDownloadsClick());
        QVERIFY(CommUtils::isFirstUpdateAndStart());
        QCOMPARE(CommUtils::getDownDefine(), 1);
        QCOMPARE(CommUtils::loadRsaKey(), QString(""));
        QCOMPARE(CommUtils::getReviewStatus(), QString(""));
        QVERIFY(!CommUtils::alreadyFirstRewriteReviewUser());

        CommUtils::saveNonWifiAlter(false);
        CommUtils::saveNonWifiDownload(true);
        CommUtils::savePlayRecordsClick();
        // Saving 1 marks the first start as done, so isFirstUpdateAndStart() turns false.
        CommUtils::saveFirstUpdateAndStartStaus(1);
        CommUtils::saveDownDefine(3);
        CommUtils::saveRsaKey("PEM");
        CommUtils::saveReviewStatus("2");
        CommUtils::setAlreadyFirstRewriteReviewUser();
        QVERIFY(!CommUtils::getNonWifiAlter());
        QVERIFY(CommUtils::getNonWifiDownload());
        // The click flags are independent: saving the one for play records leaves the one for
        // downloads unset.
        QVERIFY(CommUtils::getPlayRecordsClick() && !CommUtils::getDownloadsClick());
        QVERIFY(!CommUtils::isFirstUpdateAndStart());
        QCOMPARE(CommUtils::getDownDefine(), 3);
        QCOMPARE(CommUtils::loadRsaKey(), QString("PEM"));
        QCOMPARE(CommUtils::getReviewStatus(), QString("2"));
        QVERIFY(CommUtils::alreadyFirstRewriteReviewUser());

        QSettings onDisk(UserDefaults::standardUserDefaults().filePath(), QSettings::IniFormat);
        // Reading by raw key pins the key names and the stored form, a false flag being the text
        // "0". Renaming a key would lose the values users already have.
        QCOMPARE(onDisk.value("vyrotv.iphone.nonwifi").toString(), QString("0"));
        QCOMPARE(onDisk.value("downDefineType").toInt(), 3);
    }

    // Whole minutes or hours are counted, with one minute as the least: 119 / 60 gives 1, and so
    // do 5 s and moments in the future. Exactly 3600 s and exactly 86400 s belong to neither
    // neighbouring range and give empty text.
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
        // Beyond a day the moment itself is shown: 86460 s before noon on 15 March is 11:59 on the
        // 14th.
        QTest::newRow("a day and a minute: date") << 86460.0 << "2024-03-14 11:59";
        QTest::newRow("in the future: one minute") << -600.0 << "1分钟前";
    }
    void returnUploadTime() {
        QFETCH(double, secondsAgo);
        QFETCH(QString, text);
        // The subtraction is done in double to keep the half second of the 3600.5 row, which is
        // what separates it from the exact hour.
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

int main(int argc, char *argv[]) {
    // Decided before TempHome is created, so the child keeps the environment it inherits from the
    // parent and does not set up a home of its own.
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    // Declared first and therefore destroyed last, after the application and the test object that
    // work inside it.
    TempHome home;
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    TestCommUtils tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_commutils.moc"
