// A mandatory update in the running client: the real program (its hooks on, the sanitizers
// in) gets a forced update from the check, and its update window runs modal over the main
// window. Driven as a user does (mouse clicks on the window's buttons, keys, the window
// system's close), it must keep the main window out of reach while it shows, never hand
// the client back, and end it with status 0 by every way out; its update button fetches
// the installer while the window shows, and a verified installer goes to the desktop's
// opener (the client runs on the X display, whose opener is the program xdg-open on the
// PATH: the test's own, which writes down what it was given).
#include "DemoClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString kInstaller = QStringLiteral("/installer/VyroTV-forced-update.bin");

// A visible top-level window as the hook lists it, and where a user clicks one of its
// buttons.
struct ShownWindow {
    QString id;
    bool modal = false;
    QHash<QString, QPoint> buttons; // by text
};

std::optional<ShownWindow> shownWindow(DemoWalk::DemoClient &walk, const QString &name) {
    const std::optional<QString> listed = walk.command(QStringLiteral("windows"));
    if (!listed)
        return std::nullopt;
    for (const QJsonValue &value : QJsonDocument::fromJson(listed->toUtf8()).array()) {
        const QJsonObject window = value.toObject();
        if (window.value("name").toString() != name)
            continue;
        ShownWindow shown{window.value("id").toString(), window.value("modal").toBool(), {}};
        for (const QJsonValue &widget : window.value("widgets").toArray()) {
            const QJsonArray w = widget.toArray();
            if (w.at(0).toString() == QLatin1String("button"))
                shown.buttons.insert(w.at(5).toString(), QPoint(w.at(3).toInt(), w.at(4).toInt()));
        }
        return shown;
    }
    return std::nullopt;
}

// What the client is given to install: a few hundred kilobytes, the same every run.
QByteArray installerBytes() {
    QByteArray bytes(300 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(33);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

} // namespace

class TestMandatoryUpdate : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoWalk::DemoClient> m_walk;
    // Holds the opener the client finds on its PATH and what that opener was given.
    std::unique_ptr<QTemporaryDir> m_opener;

    QString openedList() const { return m_opener->filePath(QStringLiteral("opened")); }

    // The opener writes down what it was given, then ends with `status` (3: no application
    // takes the file).
    void writeOpener(int status) {
        QFile opener(m_opener->filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/opened\"\nexit " +
                     QByteArray::number(status) + "\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    }

    // The files the opener was given so far, in order.
    QStringList openedFiles() const {
        QFile opened(openedList());
        QStringList files;
        if (!opened.open(QIODevice::ReadOnly))
            return files;
        for (const QByteArray &line : opened.readAll().trimmed().split('\n')) {
            const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
            files << (url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(line));
        }
        return files;
    }

    // The retry panel shows after a hand-off that failed, naming in plain text the verified
    // installer last given to the opener (`path`), and the client goes on.
    void checkRetryNamesTheInstaller(const QByteArray &installer, QString *path) {
        QVERIFY2(m_walk->command(QStringLiteral("state 重试")),
                 "the retry panel does not show after a failed hand-off");
        const QStringList files = openedFiles();
        QVERIFY2(!files.isEmpty(), "nothing was handed to the opener");
        *path = files.last();
        QFile saved(*path);
        QVERIFY2(saved.open(QIODevice::ReadOnly) && saved.readAll() == installer,
                 qPrintable("the installer is not kept whole at " + *path));
        const QString shown =
            m_walk->command(QStringLiteral("state installerPath")).value_or(QString());
        QVERIFY2(shown.contains(QStringLiteral("text=") + *path),
                 qPrintable("the retry panel does not name " + *path + ": " + shown));
        QVERIFY2(m_walk->running(), "the client ended after a failed hand-off");
    }

    // Clicks the button with that text in the window of that name, with the mouse.
    void clickButton(const QString &window, const QString &text) {
        std::optional<ShownWindow> shown;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shown = shownWindow(*m_walk, window);
                return !m_walk->running() || (shown && shown->buttons.contains(text));
            },
            DemoWalk::kStepTimeoutMs));
        QVERIFY2(shown && shown->buttons.contains(text),
                 qPrintable(window + " shows no button " + text));
        const QPoint at = shown->buttons.value(text);
        QVERIFY(m_walk->command(
            QStringLiteral("mouse %1 %2 %3 left").arg(shown->id).arg(at.x()).arg(at.y())));
    }

    // The update window is up, modal, and the main window takes no click meanwhile.
    void checkHeldByUpdateWindow() {
        const std::optional<ShownWindow> update = shownWindow(*m_walk, "UpdateVersionWindow");
        QVERIFY2(update, "the update window is not shown");
        QVERIFY(update->modal);
        // The channel button at the top bar's left (a picture with a tool tip), clicked in
        // its middle.
        const std::optional<ShownWindow> main = shownWindow(*m_walk, "MainWindow");
        QVERIFY(main);
        const QString state = m_walk->command(QStringLiteral("state 全部频道")).value_or(QString());
        static const QRegularExpression at(QStringLiteral(" at=(\\d+),(\\d+) "));
        const QRegularExpressionMatch corner = at.match(state);
        QVERIFY2(corner.hasMatch(), qPrintable("the channel button is not found: " + state));
        const qsizetype mark = m_walk->mark();
        QVERIFY(m_walk->command(QStringLiteral("mouse %1 %2 %3 left")
                                    .arg(main->id)
                                    .arg(corner.captured(1).toInt() + 16)
                                    .arg(corner.captured(2).toInt() + 16)));
        QTest::qWait(1500);
        QVERIFY2(!m_walk->waitForRequest({"/v1/channel/getMajorList"}, mark, 0),
                 "the main window took a click past the update window");
        QVERIFY2(m_walk->running(), "the client ended on a click in the main window");
        QVERIFY(shownWindow(*m_walk, "UpdateVersionWindow"));
    }

    void checkEndedCleanly() {
        QVERIFY2(QTest::qWaitFor([&] { return !m_walk->running(); }, 60000),
                 "the client goes on after leaving a mandatory update");
        QVERIFY2(m_walk->exitProblem().isEmpty(), qPrintable(m_walk->exitProblem()));
        const QStringList problems =
            DemoWalk::sanitizerProblems(QString::fromUtf8(m_walk->errors()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + '\n' + m_walk->errors()));
    }

    // The update window opened by the user's check, which the service answers with a
    // mandatory update of `installer`, named with the checksum of `checksummed`.
    void openUpdateWindow(const QByteArray &installer, const QByteArray &checksummed) {
        FakeService &service = m_walk->service();
        service.route("GET", kInstaller,
                      FakeResponse::bytes(installer, "application/octet-stream"));
        const QByteArray md5 =
            QCryptographicHash::hash(checksummed, QCryptographicHash::Md5).toHex();
        const QJsonObject data{{"needUpdate", 1},
                               {"forceUpdate", 1},
                               {"updateVersion", "9.0.0"},
                               {"message", "必须升级到 9.0.0"},
                               {"updateUrl", service.baseUrl().toString() + kInstaller},
                               {"md5", QString::fromLatin1(md5)},
                               {"updateDetails", QJsonArray{"旧版本已停止服务"}}};
        const QJsonObject answer{{"err_code", 200}, {"err_msg", "ok"}, {"data", data}};
        service.route("GET", "/v1/detect/update",
                      FakeResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        const qsizetype mark = m_walk->mark();
        QVERIFY(m_walk->command(QStringLiteral("trigger 检查更新…")));
        QVERIFY(m_walk->waitForRequest({"/v1/detect/update"}, mark));
        QVERIFY2(m_walk->command(QStringLiteral("state 立即升级")),
                 "the force panel does not show");
    }
    // An installer whose checksum does not match what the service serves: its download
    // fails, and nothing is handed to the system.
    void openUpdateWindowWithBadChecksum() {
        openUpdateWindow("not the installer the checksum names\n", "another file");
    }

private slots:
    void initTestCase() { VYRO_SKIP_WITHOUT_TEST_HOOKS(); }

    // Every client finds the test's opener first on its PATH.
    void init() {
        m_opener = std::make_unique<QTemporaryDir>();
        QVERIFY(m_opener->isValid());
        writeOpener(0);
        if (QTest::currentTestFailed())
            return;
        m_walk = std::make_unique<DemoWalk::DemoClient>();
        QString why;
        QVERIFY2(
            m_walk->start(&why, {{"PATH", m_opener->path() + ':' + qEnvironmentVariable("PATH")}}),
            qPrintable(why));
        QVERIFY2(m_walk->waitForEvent("window shown"), m_walk->errors().constData());
    }

    void cleanup() {
        m_walk.reset();
        m_opener.reset();
    }

    void quitButtonEndsTheClient() {
        openUpdateWindowWithBadChecksum();
        if (QTest::currentTestFailed())
            return;
        checkHeldByUpdateWindow();
        const qsizetype mark = m_walk->mark();
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("退出"));
        checkEndedCleanly();
        QVERIFY2(!m_walk->waitForRequest({kInstaller}, mark, 0), "the installer was fetched");
    }

    // The installer comes while the window shows; a failed download offers a retry, and
    // giving up ends the client.
    void updateFetchesTheInstallerAndGivingUpEndsTheClient() {
        openUpdateWindowWithBadChecksum();
        if (QTest::currentTestFailed())
            return;
        const qsizetype mark = m_walk->mark();
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("立即升级"));
        QVERIFY2(m_walk->waitForRequest({kInstaller}, mark), "the installer is not fetched");
        QVERIFY2(m_walk->command(QStringLiteral("state 重试")), "the retry panel does not show");
        checkHeldByUpdateWindow();
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("取消"));
        checkEndedCleanly();
        QVERIFY2(!QFile::exists(openedList()), "a file that failed its check was opened");
    }

    // A download whose checksum matches is handed to the desktop's opener, as the file
    // it was saved to, and the client ends with status 0 (the installer takes over).
    void verifiedInstallerGoesToTheOpenerAndTheClientEnds() {
        const QByteArray installer = installerBytes();
        openUpdateWindow(installer, installer);
        if (QTest::currentTestFailed())
            return;
        const qsizetype mark = m_walk->mark();
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("立即升级"));
        QVERIFY2(m_walk->waitForRequest({kInstaller}, mark), "the installer is not fetched");
        checkEndedCleanly();
        // The opener runs apart from the client and may come after its end.
        QFile opened(openedList());
        QVERIFY2(QTest::qWaitFor([&] { return opened.exists(); }, DemoWalk::kStepTimeoutMs),
                 "nothing was handed to the opener");
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QList<QByteArray> calls = opened.readAll().trimmed().split('\n');
        QCOMPARE(calls.size(), 1);
        const QUrl url(QString::fromUtf8(calls.first()), QUrl::StrictMode);
        QVERIFY2(url.isLocalFile(), calls.first().constData());
        const QString path = url.toLocalFile();
        QCOMPARE(QFileInfo(path).fileName(), QFileInfo(kInstaller).fileName());
        QVERIFY2(path.startsWith(m_walk->home() + '/'), qPrintable(path));
        QFile saved(path);
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY2(saved.readAll() == installer, "the opened file is not the served installer");
    }

    // An opener that takes nothing (it ends with status 3) is a failed hand-off: the client
    // stays with the retry panel and names the verified installer, to be installed by hand.
    // Started again, the client finds that installer, hands it over again and, failing
    // again, stays again: no download, no end.
    void aFailedHandOffKeepsTheClientAndNamesTheInstaller() {
        writeOpener(3);
        const QByteArray installer = installerBytes();
        openUpdateWindow(installer, installer);
        if (QTest::currentTestFailed())
            return;
        const qsizetype mark = m_walk->mark();
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("立即升级"));
        QVERIFY2(m_walk->waitForRequest({kInstaller}, mark), "the installer is not fetched");
        QString path;
        checkRetryNamesTheInstaller(installer, &path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QFileInfo(path).fileName(), QFileInfo(kInstaller).fileName());
        checkHeldByUpdateWindow();
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("取消"));
        checkEndedCleanly();

        // The next launch's automatic check brings the mandatory update back.
        const qsizetype relaunched = m_walk->mark();
        QVERIFY(m_walk->launch());
        QVERIFY2(m_walk->waitForEvent("window shown"), m_walk->errors().constData());
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("立即升级"));
        QString again;
        checkRetryNamesTheInstaller(installer, &again);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(again, path);
        QCOMPARE(openedFiles(), QStringList({path, path}));
        QVERIFY2(!m_walk->waitForRequest({kInstaller}, relaunched, 0),
                 "the verified installer was fetched again");
        clickButton(QStringLiteral("UpdateVersionWindow"), QStringLiteral("取消"));
        checkEndedCleanly();
    }

    // Escape does not dismiss it; the window system's close ends the client.
    void escapeKeepsItAndClosingEndsTheClient() {
        openUpdateWindowWithBadChecksum();
        if (QTest::currentTestFailed())
            return;
        const std::optional<ShownWindow> update = shownWindow(*m_walk, "UpdateVersionWindow");
        QVERIFY(update);
        // The window with the key focus gets the key, as a user's press reaches it.
        QVERIFY(m_walk->command(QStringLiteral("mouse %1 20 20 left").arg(update->id)));
        QVERIFY(m_walk->command(QStringLiteral("press Escape")));
        QTest::qWait(1000);
        QVERIFY2(m_walk->running(), "Escape ended the client");
        checkHeldByUpdateWindow();
        QVERIFY(m_walk->command(QStringLiteral("close ") + update->id));
        checkEndedCleanly();
    }
};

VYRO_TEST_MAIN(TestMandatoryUpdate)
#include "tst_mandatoryupdate.moc"
