// The help message window against the fake service: the spinner while the request runs,
// the messages joined as one plain text, failures that leave the text, the answer applied
// during the modal run, the held modal code, a late answer after closing. Drawn under Xvfb
// and kept as a screenshot.
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/SuggestionWindowController.h"
#include "ModalSteps.h"
#include "support/FakeService.h"
#include "support/PointerEvents.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/ModalRunner.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {
const char *const kFeedback = "/v1/helper/feedback";

bool spinning(const SuggestionWindowController &help) {
    return ProgressIndicatorViews::isExistProgressIndicator(help.suggestionView()) != nullptr;
}
} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
    FakeService m_service;
    std::atomic<int> m_delay{0};

    void serve(const QByteArray &answer, int status = 200) {
        m_service.route("GET", kFeedback, [this, answer, status](const FakeRequest &) {
            return FakeResponse::json(answer, status).delayed(m_delay);
        });
    }
    std::shared_ptr<SuggestionWindowController> opened() {
        auto help = CocoaBaseWindowController::create<SuggestionWindowController>();
        help->window();
        return help;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowController::singleton()->mainWindow()->show();
    }
    void init() { m_delay = 0; }

    void answers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QString initial = QString::fromUtf8(SuggestionWindowController::kInitialText);
        QTest::newRow("two messages, one line break of their own")
            << QByteArray(R"({"err_code":200,"data":{"messages":["第一行\n","第二行"]}})") << 200
            << "第一行\n第二行";
        QTest::newRow("nothing between messages")
            << QByteArray(R"({"err_code":200,"data":{"messages":["a","<b>b</b>"]}})") << 200
            << "a<b>b</b>";
        QTest::newRow("empty list")
            << QByteArray(R"({"err_code":200,"data":{"messages":[]}})") << 200 << "";
        QTest::newRow("no data") << QByteArray(R"({"err_code":"200"})") << 200 << "";
        QTest::newRow("other code")
            << QByteArray(R"({"err_code":10001,"data":{"messages":["x"]}})") << 200 << initial;
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << initial;
        QTest::newRow("server error") << QByteArray("{}") << 500 << initial;
    }
    void answers() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, text);
        m_delay = 200;
        serve(answer, status);
        auto help = opened();
        QVERIFY(spinning(*help));
        QTRY_VERIFY(!spinning(*help));
        QCOMPARE(help->textField()->toPlainText(), text);
        QVERIFY(help->textField()->isReadOnly());
        QCOMPARE(help->textField()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    // The answer shows while the window runs modally; closing keeps the code the main
    // window controller held, whatever it is.
    void theAnswerArrivesDuringTheModalRun_data() {
        QTest::addColumn<qint64>("held");
        QTest::newRow("0") << qint64(0);
        QTest::newRow("7") << qint64(7);
    }
    void theAnswerArrivesDuringTheModalRun() {
        QFETCH(qint64, held);
        MainWindowController *mwc = MainWindowController::singleton();
        mwc->setUserWindowModalCode(held);
        m_delay = 100;
        serve(
            R"({"err_code":200,"data":{"messages":["欢迎使用 VyroTV。\n","按空格键暂停或继续播放。"]}})");
        QString shown;
        bool wasModal = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *help = mwc->childWCByClass<SuggestionWindowController>();
            if (!help || spinning(*help))
                return;
            wasModal = help->window() == ModalRunner::shared().modalWindow();
            shown = help->textField()->toPlainText();
            QVERIFY(QTest::qWaitForWindowExposed(help->window()));
            if (held == 0)
                Screenshot::save(help->window(), QStringLiteral("help-window"));
            poll.stop();
            PointerEvents::clickThroughWindow(help->okBtn());
        });
        poll.start(20);
        const auto help = SuggestionWindowController::create();
        QVERIFY(wasModal);
        QCOMPARE(shown, QString("欢迎使用 VyroTV。\n按空格键暂停或继续播放。"));
        // The caller holds the controller it ran, also after deferred deletions ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(help->textField()->toPlainText(), shown);
        QVERIFY(!help->window()->isVisible());
        QCOMPARE(mwc->userWindowModalCode(), held);
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QVERIFY(!mwc->childWCByClass<SuggestionWindowController>());
        mwc->setUserWindowModalCode(0);
    }

    // Closing while the request runs: the window goes at once, and the late answer, which
    // still reaches the controller, changes nothing that can be seen.
    void aLateAnswerAfterClosing() {
        MainWindowController *mwc = MainWindowController::singleton();
        m_delay = 800;
        serve(R"({"err_code":200,"data":{"messages":["late"]}})");
        // The spinner's mask takes the clicks while the request runs: the window is closed
        // the way its close action is sent.
        bool closedWhileAsking = false;
        ModalSteps steps({[&] {
            auto *help = mwc->childWCByClass<SuggestionWindowController>();
            if (!help)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(help->window()));
            closedWhileAsking = spinning(*help);
            help->clickClose();
        }});
        const auto help = SuggestionWindowController::create();
        QVERIFY(closedWhileAsking);
        QVERIFY(!help->window()->isVisible());
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!spinning(*help), 10000);
        QCOMPARE(help->textField()->toPlainText(), QStringLiteral("late"));
        QTest::qWait(100);
        QVERIFY(!help->window()->isVisible());
        QVERIFY(!mwc->childWCByClass<SuggestionWindowController>());
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

VYRO_TEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
