#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "support/SlowKeyringBus.h"
#include "support/TempHome.h"

#include <atomic>
#include <cstdio>
#include <thread>

// The test runs itself as a second process to check what another process of the
// client sees: "--child <scope> <op> <key> [value]..." performs the operations in order
// and prints one line per read ("absent" or "value:<text>"), then "ending", then ends
// as the client does (waiting for the keyring's answers), then prints whether the store
// is still persistent.
static int runChild(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    CredentialStore &store = CredentialStore::shared();
    store.setScope(args.value(0));
    QTextStream out(stdout);
    for (int i = 1; i < args.size();) {
        const QString op = args[i++];
        const QString key = args.value(i++);
        if (op == "get") {
            const auto v = store.value(key);
            out << (v ? "value:" + *v : QStringLiteral("absent")) << "\n";
        } else if (op == "set") {
            store.setValue(key, args.value(i++));
        } else if (op == "remove") {
            store.remove(key);
        }
    }
    out << "ending\n";
    out.flush();
    store.finishBeforeQuit();
    out << (store.isPersistent() ? "persistent" : "memory") << "\n";
    return 0;
}

// The keyring this process and its children reach, slowed on demand.
static SlowKeyringBus *g_keyring = nullptr;

struct ChildResult {
    QStringList lines;
    QString errors;
};

class TestCredentialStore : public QObject {
    Q_OBJECT

    QString m_scope;

    void startChild(QProcess &p, const QStringList &ops, const QString &scope = {},
                    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(),
                QStringList{"--child", scope.isEmpty() ? m_scope : scope} + ops);
    }
    static ChildResult finished(QProcess &p) {
        if (!p.waitForFinished(30000))
            qFatal("credential child did not finish");
        ChildResult r;
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.lines.removeAll(QStringLiteral("ending"));
        r.errors = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // What a child sees once this process's changes have reached the keyring.
    ChildResult child(const QStringList &ops, const QString &scope = {},
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
        if (!CredentialStore::shared().waitForPendingCalls(30000))
            qFatal("the keyring did not take this process's changes");
        QProcess p;
        startChild(p, ops, scope, env);
        return finished(p);
    }
    // Waits until the child has done its operations and is ending.
    static bool ending(QProcess &p) {
        return QTest::qWaitFor(
                   [&p] {
                       return p.peek(1 << 16).contains("ending\n") ||
                              p.state() == QProcess::NotRunning;
                   },
                   30000) &&
               p.state() != QProcess::NotRunning;
    }

private slots:
    void initTestCase() {
        // One scope per run keeps this test apart from others sharing the keyring.
        m_scope = QStringLiteral("test-credentials-%1").arg(QCoreApplication::applicationPid());
        CredentialStore::shared().setScope(m_scope);
        QVERIFY2(CredentialStore::shared().value("probe") == std::nullopt,
                 "fresh scope holds nothing");
        QVERIFY2(CredentialStore::shared().isPersistent(), "the test needs the keyring daemon");
    }

    void storesReplacesAndRemoves_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "t0k3n";
        QTest::newRow("empty is stored, not absent") << "";
        QTest::newRow("unicode") << QString::fromUtf8("票据 ✓");
        QTest::newRow("long archive text") << QString(20000, QChar('A')) + "==";
    }
    void storesReplacesAndRemoves() {
        QFETCH(QString, value);
        CredentialStore &store = CredentialStore::shared();
        const QString key = QStringLiteral("k-%1").arg(QTest::currentDataTag());
        store.setValue(key, "first");
        store.setValue(key, value);
        QCOMPARE(store.value(key), std::optional<QString>(value));
        QCOMPARE(child({"get", key}).lines.value(0), "value:" + value);

        store.remove(key);
        QCOMPARE(store.value(key), std::nullopt);
        QCOMPARE(child({"get", key}).lines.value(0), QString("absent"));
        store.remove(key); // removing twice is harmless
        QVERIFY(store.isPersistent());
    }

    // One process writes, a later one reads; a removal is seen the same way.
    void persistsAcrossProcesses() {
        child({"set", "vyrotv.iphone.userticket", "abc", "set", "other", "x"});
        QCOMPARE(CredentialStore::shared().value("vyrotv.iphone.userticket"),
                 std::optional<QString>("abc"));
        QCOMPARE(child({"get", "vyrotv.iphone.userticket", "remove", "other"}).lines,
                 QStringList({"value:abc", "persistent"}));
        QCOMPARE(child({"get", "other", "get", "vyrotv.iphone.userticket"}).lines,
                 QStringList({"absent", "value:abc", "persistent"}));
        CredentialStore::shared().remove("vyrotv.iphone.userticket");
    }

    // A prefetch reads the entries then and there: a change another process makes later is
    // not seen, an absent entry stays absent.
    void prefetchReadsIntoTheCopy() {
        child({"set", "prefetched", "before"});
        // The copy is emptied by a scope change and back, then prefetched.
        CredentialStore &store = CredentialStore::shared();
        store.setScope(m_scope + "-elsewhere");
        store.setScope(m_scope);
        store.prefetch({"prefetched", "absent-key"});
        QVERIFY(store.waitForPendingCalls(30000));
        child({"set", "prefetched", "after", "set", "absent-key", "now-there"});
        QCOMPARE(store.value("prefetched"), std::optional<QString>("before"));
        QCOMPARE(store.value("absent-key"), std::nullopt);
        QCOMPARE(child({"get", "prefetched"}).lines.value(0), QString("value:after"));
        for (const char *key : {"prefetched", "absent-key"})
            store.remove(key);
    }

    void scopesAreSeparate() {
        CredentialStore::shared().setValue("shared-key", "mine");
        QCOMPARE(child({"get", "shared-key"}, m_scope + "-other").lines.value(0),
                 QString("absent"));
        CredentialStore::shared().remove("shared-key");
    }

    // A keyring that answers only after seconds (a locked one whose unlock prompt is
    // open) holds no caller: a change is in memory at once, and another thread reads the
    // entries meanwhile; the change reaches the keyring once it answers.
    void aSlowKeyringHoldsNoCaller() {
        CredentialStore &store = CredentialStore::shared();
        store.setValue("slow", "known");
        QVERIFY(store.waitForPendingCalls(30000));
        g_keyring->hold(5000);
        store.setValue("slow", "s3cr3t-new");
        QCOMPARE(store.value("slow"), std::optional<QString>("s3cr3t-new"));
        QVERIFY2(g_keyring->passedCalls() == 0, "the change waited for the keyring");
        std::atomic<bool> read{false};
        std::thread reader([&read] {
            read = CredentialStore::shared().value("slow") == std::optional<QString>("s3cr3t-new");
        });
        QTRY_VERIFY_WITH_TIMEOUT(read || g_keyring->passedCalls() > 0, 30000);
        reader.join();
        QVERIFY2(read && g_keyring->passedCalls() == 0,
                 "another thread's read waited for the keyring");
        QVERIFY(g_keyring->heldCalls() > 0);

        g_keyring->release();
        QCOMPARE(child({"get", "slow"}).lines.value(0), QString("value:s3cr3t-new"));
        QVERIFY(store.isPersistent());
        store.remove("slow");
    }

    // A process that ends right after a change waits for the keyring's answer (within a
    // bound), so the change is not lost; one whose change the keyring fails keeps it in
    // memory only and says so, without the secret.
    void theEndOfAProcessWaitsForItsChanges_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("the keyring answers") << false;
        QTest::newRow("the keyring fails") << true;
    }
    void theEndOfAProcessWaitsForItsChanges() {
        QFETCH(bool, fails);
        const QString key = QStringLiteral("ending-%1").arg(QTest::currentDataTag());
        const QString secret = QStringLiteral("s3cr3t-at-quit");
        g_keyring->hold(60000);
        QProcess p;
        startChild(p, {"set", key, secret, "get", key});
        QVERIFY(ending(p));
        QTRY_VERIFY_WITH_TIMEOUT(g_keyring->heldCalls() > 0, 30000);
        g_keyring->setRefusing(fails);
        g_keyring->release();
        const ChildResult r = finished(p);
        g_keyring->setRefusing(false);
        QCOMPARE(r.lines, QStringList({"value:" + secret, fails ? "memory" : "persistent"}));
        QCOMPARE(r.errors.count("kept in memory only"), fails ? 1 : 0);
        QVERIFY(!r.errors.contains(secret));
        QCOMPARE(child({"get", key, "remove", key}).lines.value(0),
                 fails ? QString("absent") : "value:" + secret);
    }

    // Without a reachable secret service the values still work within the process,
    // one warning says so, and nothing reaches the disk or the real keyring.
    void withoutServiceKeepsMemoryOnly() {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path() + "/no-bus");
        env.remove("DISPLAY");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        const QString secret = "s3cr3t-ticket-value";

        const ChildResult r = child({"get", "t", "set", "t", secret, "get", "t", "set", "u", "1",
                                     "remove", "t", "get", "t", "get", "u"},
                                    {}, env);
        QCOMPARE(r.lines,
                 QStringList({"absent", "value:" + secret, "absent", "value:1", "memory"}));
        QCOMPARE(r.errors.count("kept in memory only"), 1);
        QVERIFY(!r.errors.contains(secret));

        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(secret.toUtf8()), qPrintable(f.fileName()));
        }
        QCOMPARE(child({"get", "t", "get", "u"}).lines,
                 QStringList({"absent", "absent", "persistent"}));
    }
};

int main(int argc, char *argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    TempHome home;
    // Every connection of this process and its children to the keyring goes through it.
    SlowKeyringBus keyring;
    if (!keyring.start())
        qFatal("no session bus to stand in front of");
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toLocal8Bit());
    g_keyring = &keyring;
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    TestCredentialStore tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_credentialstore.moc"
