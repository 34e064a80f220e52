// The menu's quit (the hook's "quit", the same quit as a log-out's or a terminal's Ctrl+C)
// while another window of the client is open: the client made for tests (its hooks on, the
// sanitizers in), on the X display as a user has it, opens a popup menu or a modal window
// from a mouse click, and the quit then ends it with status 0, closing that window on the
// way out. The sign-in window closes its own way when asked to, and a quit stopped at it.
#include "DemoClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The visible top-level windows as the hook lists them.
QJsonArray menuQuitWindows(DemoWalk::DemoClient &walk) {
    const std::optional<QString> listed = walk.command(QStringLiteral("windows"));
    return listed ? QJsonDocument::fromJson(listed->toUtf8()).array() : QJsonArray();
}

// The main window's id and the middle of its first visible widget of that object name or
// class; nothing when it is not shown.
std::optional<std::pair<QString, QPoint>> menuQuitTarget(DemoWalk::DemoClient &walk,
                                                         const QString &name) {
    for (const QJsonValue &value : menuQuitWindows(walk)) {
        const QJsonObject window = value.toObject();
        if (window.value("name").toString() != QLatin1String("MainWindow"))
            continue;
        for (const QJsonValue &widget : window.value("widgets").toArray()) {
            const QJsonArray w = widget.toArray();
            if (w.at(1).toString() == name || w.at(2).toString() == name)
                return std::pair(window.value("id").toString(),
                                 QPoint(w.at(3).toInt(), w.at(4).toInt()));
        }
    }
    return std::nullopt;
}

bool showsWindowOfClass(DemoWalk::DemoClient &walk, const QString &className) {
    for (const QJsonValue &value : menuQuitWindows(walk))
        if (value.toObject().value("class").toString() == className)
            return true;
    return false;
}

} // namespace

class TestMenuQuit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { VYRO_SKIP_WITHOUT_TEST_HOOKS(); }

    void quitEndsTheClientPastAnOpenWindow_data() {
        QTest::addColumn<QString>("widget"); // clicked in the main window
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown"); // the class of the window that opens
        QTest::newRow("main menu") << "TopMenuNor"
                                   << "left"
                                   << "QMenu";
        QTest::newRow("text field's context menu") << "SearchViewTextField"
                                                   << "right"
                                                   << "QMenu";
        QTest::newRow("sign-in window") << "userCenterBtn"
                                        << "left"
                                        << "UserLoginWindow";
    }
    void quitEndsTheClientPastAnOpenWindow() {
        QFETCH(QString, widget);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        DemoWalk::DemoClient walk;
        QString why;
        QVERIFY2(walk.start(&why), qPrintable(why));
        QVERIFY2(walk.waitForEvent("window shown"), walk.errors().constData());

        std::optional<std::pair<QString, QPoint>> target;
        QVERIFY2(QTest::qWaitFor(
                     [&] { return (target = menuQuitTarget(walk, widget)) || !walk.running(); },
                     DemoWalk::kStepTimeoutMs),
                 qPrintable(widget + " is not shown"));
        QVERIFY(walk.command(QStringLiteral("mouse %1 %2 %3 %4")
                                 .arg(target->first)
                                 .arg(target->second.x())
                                 .arg(target->second.y())
                                 .arg(button)));
        QVERIFY2(QTest::qWaitFor([&] { return showsWindowOfClass(walk, shown) || !walk.running(); },
                                 DemoWalk::kStepTimeoutMs),
                 qPrintable("no " + shown + " opens"));

        QVERIFY(walk.command(QStringLiteral("quit")));
        QVERIFY2(QTest::qWaitFor([&] { return !walk.running(); }, 60000),
                 qPrintable("the client goes on after the quit with a " + shown + " open"));
        QVERIFY2(walk.exitProblem().isEmpty(), qPrintable(walk.exitProblem()));
        const QStringList problems = DemoWalk::sanitizerProblems(QString::fromUtf8(walk.errors()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + '\n' + walk.errors()));
    }
};

VYRO_TEST_MAIN(TestMenuQuit)
#include "tst_menuquit.moc"
