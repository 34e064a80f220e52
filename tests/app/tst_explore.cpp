// A seeded random walk through the real client (built with its test hooks and the
// sanitizers) against the demo service: clicks (left, right, double) on the visible
// enabled widgets of every visible window or on any point of one, wheel turns, keys and
// letters, now and then a resize, full screen in or out, a pause, or the whole service
// going down (hanging, resetting, answering 500) for a few steps. After each step the
// client must answer through its hooks, with no turn of its event loop over 2 s. The walk
// fails on a crash or an unclean end, on a sanitizer's report, on a stall, or on a store
// the client's loading code cannot read once it quit through its menu.
//
// VYRO_EXPLORE_SEED and VYRO_EXPLORE_STEPS pick one walk (a long one by hand, see
// docs/CONTRIBUTING.md); without them a few fixed seeds walk a short way. Every choice comes
// from the seed, so a seed walks the same steps again wherever the client shows the same windows;
// a failure prints the seed and the last 40 steps. Every step of a walk and the client's
// error output are kept under <build>/explore/.
#include "DemoClient.h"

#include "support/OwnDisplay.h"
#include "support/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <random>

namespace ExploreWalk {

constexpr int kDefaultLongestTurnMs = 2000;
// A hook that does not answer in this time counts as a stall whatever the client measured.
constexpr int kNoAnswerMs = 30000;
constexpr int kShownSteps = 40;
constexpr int kDefaultSteps = 40;
const QList<quint32> kFixedSeeds{1, 2, 3};

QString exploreFolder() {
    return QDir(ProcessRunner::binaryDir()).absoluteFilePath(QStringLiteral("explore"));
}

// The walk's choices, all from the seed.
class Dice {
public:
    explicit Dice(quint32 seed) : m_engine(seed) {}
    // 0 .. n-1 (0 for n < 1).
    int below(int n) { return n < 1 ? 0 : int(m_engine() % quint32(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    // An index by weight.
    int weighted(const QList<int> &weights) {
        int total = 0;
        for (const int w : weights)
            total += w;
        int roll = below(total);
        for (int i = 0; i < weights.size(); ++i)
            if ((roll -= weights[i]) < 0)
                return i;
        return 0;
    }

private:
    std::mt19937 m_engine;
};

struct Window {
    QString id, name;
    int width = 0, height = 0;
    QJsonArray widgets; // [kind, class, name, x, y, text]
    QString describe() const { return name; }
};

QList<Window> parseWindows(const QString &json) {
    QList<Window> windows;
    for (const QJsonValue &value : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = value.toObject();
        const QString name = o.value("class").toString() +
                             (o.value("name").toString().isEmpty()
                                  ? QString()
                                  : QLatin1Char('#') + o.value("name").toString());
        windows.append({o.value("id").toString(), name, o.value("w").toInt(),
                        o.value("h").toInt(), o.value("widgets").toArray()});
    }
    return windows;
}

const QStringList kKeys{"Left", "Right", "Up", "Down", "Space", "Return", "Escape", "Tab", "F1"};
const QList<std::pair<FakeService::Outage, QString>> kOutages{
    {FakeService::Outage::Hang, "hang"},
    {FakeService::Outage::Reset, "reset"},
    {FakeService::Outage::ServerError, "500"}};

} // namespace ExploreWalk

using namespace ExploreWalk;

class TestExplore : public QObject {
    Q_OBJECT

    // VYRO_EXPLORE_STALL_MS sets another limit, to see every long turn of a walk.
    const int kLongestTurnMs = qEnvironmentVariableIsSet("VYRO_EXPLORE_STALL_MS")
                                   ? qEnvironmentVariableIntValue("VYRO_EXPLORE_STALL_MS")
                                   : kDefaultLongestTurnMs;

    std::unique_ptr<DemoWalk::DemoClient> m_client;
    QStringList m_steps;
    QStringList m_problems;
    int m_slowAnswers = 0;
    int m_outageLeft = 0;
    // The longest turn the step may take: a window that changes its size has its GL
    // surface made again, which the software renderer under the sanitizers does slowly.
    int m_stepLimitMs = 0;

    void log(const QString &step) {
        m_steps << QStringLiteral("%1 %2").arg(m_steps.size() + 1, 4).arg(step);
    }
    QString failure(quint32 seed, int steps) const {
        return QStringLiteral("walk of seed %1 (VYRO_EXPLORE_SEED=%1 VYRO_EXPLORE_STEPS=%2): %3\n"
                              "last steps:\n%4")
            .arg(seed)
            .arg(steps)
            .arg(m_problems.join(QStringLiteral("; ")))
            .arg(m_steps.mid(std::max<qsizetype>(0, m_steps.size() - kShownSteps))
                     .join(QLatin1Char('\n')));
    }

    // Asks the client how long its longest turn was since the last ask; false (with a
    // problem noted) on a stall or an ended client.
    bool settled() {
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> answer = m_client->ask(QStringLiteral("turn"), kNoAnswerMs);
        if (!answer) {
            if (m_client->running())
                m_problems << QStringLiteral("no answer in %1 s").arg(kNoAnswerMs / 1000);
            return false;
        }
        if (clock.elapsed() > kLongestTurnMs)
            ++m_slowAnswers;
        const int longest = answer->mid(3).toInt();
        // Marked over half the usual limit, whatever limit this walk has.
        if (longest > std::min(kLongestTurnMs, kDefaultLongestTurnMs) / 2 && !m_steps.isEmpty())
            m_steps.last() += QStringLiteral(" (a turn of %1 ms)").arg(longest);
        if (longest > m_stepLimitMs) {
            m_problems << QStringLiteral("the event loop stalled for %1 ms").arg(longest);
            return false;
        }
        return true;
    }

    // One random step; its line is logged before it is sent.
    void step(Dice &dice) {
        m_stepLimitMs = kLongestTurnMs;
        if (m_outageLeft > 0 && --m_outageLeft == 0) {
            m_client->service().setOutage(FakeService::Outage::None);
            log(QStringLiteral("service up again"));
        }
        const std::optional<QString> listed = m_client->ask(QStringLiteral("windows"), kNoAnswerMs);
        const QList<Window> windows =
            listed && listed->startsWith("ok ") ? parseWindows(listed->mid(3)) : QList<Window>();
        if (windows.isEmpty()) {
            // The window was closed: the user starts the client again to bring it back.
            log(QStringLiteral("no window shown: the client started a second time"));
            if (const QString problem = m_client->launchBeside(); !problem.isEmpty())
                m_problems << problem;
            (void)QTest::qWaitFor(
                [&] {
                    const std::optional<QString> shown = m_client->ask("windows", kNoAnswerMs);
                    return !shown || *shown != QLatin1String("ok []");
                },
                10000);
            return;
        }
        const Window &window = windows[dice.below(int(windows.size()))];
        enum { Click, Point, Wheel, Key, Letters, Resize, FullScreen, Pause, Fault };
        const int kind = dice.weighted({45, 8, 8, 20, 6, 2, 2, 2, 3});
        QString command;
        switch (kind) {
        case Click:
        case Wheel: {
            if (window.widgets.isEmpty()) {
                log("nothing to click in " + window.describe());
                return;
            }
            // Buttons and list rows are what a user clicks most.
            QList<int> weights;
            for (const QJsonValue &w : window.widgets) {
                const QString widgetKind = w.toArray().at(0).toString();
                weights << (widgetKind == QLatin1String("button") || widgetKind == "row" ? 8 : 1);
            }
            const QJsonArray widget = window.widgets.at(dice.weighted(weights)).toArray();
            const int x = widget.at(3).toInt(), y = widget.at(4).toInt();
            const QString target = QStringLiteral("%1 %2 '%3' '%4' at %5,%6")
                                       .arg(window.describe(), widget.at(1).toString(),
                                            widget.at(2).toString(), widget.at(5).toString())
                                       .arg(x)
                                       .arg(y);
            if (kind == Wheel) {
                const int delta = dice.below(2) ? 120 * dice.between(1, 4) : -120 * dice.between(1, 4);
                log(QStringLiteral("wheel %1 over ").arg(delta) + target);
                command = QStringLiteral("wheelat %1 %2 %3 %4").arg(window.id).arg(x).arg(y).arg(delta);
            } else {
                const QString button = QStringList{"left", "left", "left", "right", "double"}
                                           .at(dice.below(5));
                log(button + " click on " + target);
                command = QStringLiteral("mouse %1 %2 %3 %4").arg(window.id).arg(x).arg(y).arg(button);
            }
            break;
        }
        case Point: {
            const int x = dice.below(window.width), y = dice.below(window.height);
            const QString button = QStringList{"left", "left", "right", "double"}.at(dice.below(4));
            log(QStringLiteral("%1 click at %2,%3 of %4").arg(button).arg(x).arg(y).arg(window.describe()));
            command = QStringLiteral("mouse %1 %2 %3 %4").arg(window.id).arg(x).arg(y).arg(button);
            break;
        }
        case Key: {
            const QString key = kKeys.at(dice.below(int(kKeys.size())));
            log("key " + key);
            command = "press " + key;
            break;
        }
        case Letters: {
            QString letters;
            for (int i = dice.between(1, 4); i > 0; --i)
                letters += QChar('a' + dice.below(26));
            log("type " + letters);
            command = "letters " + letters;
            break;
        }
        case Resize: {
            const int w = dice.between(400, 1600), h = dice.between(300, 1000);
            log(QStringLiteral("resize %1 to %2x%3").arg(window.describe()).arg(w).arg(h));
            command = QStringLiteral("resize %1 %2 %3").arg(window.id).arg(w).arg(h);
            m_stepLimitMs = 2 * kLongestTurnMs;
            break;
        }
        case FullScreen:
            log("full screen in or out: " + window.describe());
            command = "fullscreen " + window.id;
            m_stepLimitMs = 2 * kLongestTurnMs;
            break;
        case Pause: {
            const int ms = dice.between(1000, 3000);
            log(QStringLiteral("nothing for %1 ms").arg(ms));
            QTest::qWait(ms);
            return;
        }
        case Fault: {
            if (m_outageLeft > 0) {
                m_outageLeft = 0;
                m_client->service().setOutage(FakeService::Outage::None);
                log(QStringLiteral("service up again"));
                return;
            }
            const auto &[outage, name] = kOutages.at(dice.below(int(kOutages.size())));
            m_outageLeft = dice.between(3, 8);
            log(QStringLiteral("service down (%1) for %2 steps").arg(name).arg(m_outageLeft));
            m_client->service().setOutage(outage);
            return;
        }
        }
        const std::optional<QString> answer = m_client->ask(command, kNoAnswerMs);
        if (answer && *answer != QLatin1String("ok"))
            m_steps.last() += " (" + *answer + ')';
        QTest::qWait(150); // the step's own events and a first answer handled
    }

    // Starting up is no step, and neither is the first video: the first picture puts the
    // window's drawing on GL, which under the sanitizers and a software renderer takes
    // seconds once. Their turns are not judged.
    void warmUp() {
        const qsizetype from = m_client->output().size();
        if (m_client->command(QStringLiteral("play 3000")))
            (void)QTest::qWaitFor(
                [&] {
                    return !m_client->running() ||
                           m_client->output().indexOf("hook: player play\n", from) >= 0;
                },
                DemoWalk::kStepTimeoutMs);
        (void)m_client->command(QStringLiteral("home"));
        QTest::qWait(500);
        (void)m_client->ask(QStringLiteral("turn"), kNoAnswerMs);
    }

private slots:
    void initTestCase() {
        VYRO_SKIP_WITHOUT_TEST_HOOKS();
        QVERIFY(QDir().mkpath(exploreFolder()));
    }

    // The walk's last check reads every store back: a file the loading code cannot take is
    // named, and a home of readable ones passes.
    void storeCheckNamesAStoreItCannotRead() {
        TempHome home;
        QProcessEnvironment env = TempHome::environment(home.path());
        const QString helper = ProcessRunner::helperPath(QStringLiteral("app_helper_storecheck"));
        QProcess check;
        check.setProcessEnvironment(env);
        check.start(helper, {});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);

        const QString caches = home.path() + QStringLiteral("/.cache/VyroTV");
        QVERIFY(QDir().mkpath(caches + QStringLiteral("/JSONCache")));
        QVERIFY(ClientBundle::writeFile(caches + QStringLiteral("/Watched.db"), "{\"1\""));
        QVERIFY(ClientBundle::writeFile(caches + QStringLiteral("/JSONCache/ab.1.0.0"), "x"));
        check.start(helper, {});
        QVERIFY(check.waitForFinished(60000));
        const QByteArray said = check.readAllStandardOutput();
        QCOMPARE(check.exitCode(), 1);
        QVERIFY2(said.contains("unreadable " + caches.toUtf8() + "/Watched.db") &&
                     said.contains("unreadable " + caches.toUtf8() + "/JSONCache/ab.1.0.0"),
                 said.constData());
    }

    void walk_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        bool stepsGiven = false;
        const int steps = qEnvironmentVariableIntValue("VYRO_EXPLORE_STEPS", &stepsGiven);
        bool seedGiven = false;
        const quint32 seed = qEnvironmentVariable("VYRO_EXPLORE_SEED").toUInt(&seedGiven);
        for (const quint32 s : seedGiven ? QList<quint32>{seed} : kFixedSeeds)
            QTest::addRow("seed %u", s) << s << (stepsGiven && steps > 0 ? steps : kDefaultSteps);
    }

    void walk() {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        m_steps.clear();
        m_problems.clear();
        m_slowAnswers = 0;
        m_outageLeft = 0;
        // The walk makes its windows active all the time, which would take the focus from
        // the windows of tests beside it on a shared display.
        OwnDisplay display;
        const QString displayName = display.start();
        QVERIFY2(!displayName.isEmpty(), "no X server of the walk's own starts (Xvfb)");
        m_client = std::make_unique<DemoWalk::DemoClient>();
        QString why;
        // Hanging requests and a stalled player give up in seconds, not minutes.
        QVERIFY2(m_client->start(&why, {{"DISPLAY", displayName},
                                         {"VYROTV_TIMEOUT_SCALE", "0.2"},
                                         {"VYROTV_TEST_HEADLESS_PLAYER", "1"},
                                         // The software renderer draws on the thread that
                                         // asks, whose turn then holds all of its work.
                                         {"LP_NUM_THREADS", "0"}}),
                 qPrintable(why));
        QVERIFY2(m_client->waitForEvent("window shown"), m_client->errors().constData());
        warmUp();
        Dice dice(seed);
        int launches = 1;
        for (int i = 0; i < steps && m_problems.isEmpty(); ++i) {
            step(dice);
            if (m_client->running() && settled())
                continue;
            if (!m_problems.isEmpty())
                break;
            if (!QTest::qWaitFor([&] { return !m_client->running(); }, 10000)) {
                m_problems << QStringLiteral("the client neither answers nor ends");
                break;
            }
            if (const QString exit = m_client->exitProblem(); !exit.isEmpty()) {
                m_problems << exit;
                break;
            }
            // A quit the walk reached (a menu's quit item): the user starts it again.
            log(QStringLiteral("the client quit with status 0; started again"));
            ++launches;
            m_client->service().setOutage(FakeService::Outage::None);
            m_outageLeft = 0;
            if (!m_client->launch() || !m_client->waitForEvent("window shown")) {
                m_problems << QStringLiteral("the client does not start again");
                break;
            }
            warmUp();
        }
        m_client->service().setOutage(FakeService::Outage::None);
        if (m_problems.isEmpty()) {
            // The menu is out of reach under a modal window or an open popup: the user
            // closes them first.
            for (int i = 0; i < 4 && m_client->running(); ++i) {
                const std::optional<QString> shown = m_client->ask("windows", kNoAnswerMs);
                if (!shown || parseWindows(shown->mid(3)).size() <= 1)
                    break;
                log(QStringLiteral("key Escape (to reach the menu)"));
                (void)m_client->ask(QStringLiteral("press Escape"), kNoAnswerMs);
                QTest::qWait(300);
            }
            log(QStringLiteral("quit from the menu"));
            if (!m_client->command(QStringLiteral("quit")))
                m_problems << QStringLiteral("the quit was not carried out");
            else if (!QTest::qWaitFor([&] { return !m_client->running(); }, 60000))
                m_problems << QStringLiteral("the client did not quit");
            else if (const QString exit = m_client->exitProblem(); !exit.isEmpty())
                m_problems << exit;
        }
        const QString errors = QString::fromUtf8(m_client->errors());
        const QString errorLog =
            QStringLiteral("%1/seed-%2-stderr.log").arg(exploreFolder()).arg(seed);
        ClientBundle::writeFile(errorLog, errors.toUtf8());

        for (const QString &report : DemoWalk::sanitizerProblems(errors))
            m_problems << report + " (" + errorLog + ')';
        if (m_problems.isEmpty() && !m_client->running()) {
            QProcess check;
            check.setProcessEnvironment(m_client->environment());
            check.start(ProcessRunner::helperPath(QStringLiteral("app_helper_storecheck")), {});
            const bool finished = check.waitForFinished(60000);
            const QString said =
                QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
            QStringList lines = said.trimmed().split(QLatin1Char('\n'));
            const qsizetype stores = lines.size();
            lines.removeIf([](const QString &line) { return line.startsWith("unchecked "); });
            log(QStringLiteral("stores read back (%1 other files left alone):\n")
                    .arg(stores - lines.size()) +
                lines.join(QLatin1Char('\n')));
            if (!finished || check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
                m_problems << "a store the client cannot read: " + said;
        }
        ClientBundle::writeFile(QStringLiteral("%1/seed-%2-steps.log").arg(exploreFolder()).arg(seed),
                                m_steps.join(QLatin1Char('\n')).toUtf8() + '\n');
        if (!m_problems.isEmpty()) {
            m_client.reset(); // a client still running is killed
            QFAIL(qPrintable(failure(seed, steps)));
        }
        qInfo().noquote() << QStringLiteral("seed %1: %2 steps, %3 launches, %4 answers over "
                                            "%5 ms on the test's clock")
                                 .arg(seed)
                                 .arg(steps)
                                 .arg(launches)
                                 .arg(m_slowAnswers)
                                 .arg(kLongestTurnMs);
        m_client.reset();
    }
};

VYRO_TEST_MAIN(TestExplore)
#include "tst_explore.moc"
