// Poster clicks as a person makes them: the pointer and the button go through the X server
// (XTEST) in wall-clock time, from a thread of their own, while the client's GUI thread does
// what it does. Each row is a fresh launch: the test program starts itself again as a child
// that builds the main window against the fake service with the demo catalogue, waits for
// the home page's posters and their pictures, and then acts through the X server only. The
// children share an X server of the test's own: the test moves the display's real pointer.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/MainWindow.h"
#include "app/TopSwitchView.h"
#include "app/TopSystemView.h"
#include "app/TopViewController.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateViewController.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/HttpTask.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/HomePosters.h"
#include "support/MediaFixtures.h"
#include "support/OwnDisplay.h"
#include "support/ProcessRunner.h"
#include "support/XTestInput.h"
#include "uikit/BaseButton.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace searchboxrig;

namespace {
// Set in the child that runs one row.
const char *const kPosterClicksChild = "VYRO_POSTERCLICKS_CHILD";

const QString kVideoSourcePath = QStringLiteral("/v2/video/getSource");
const QString kPosterPictures = QStringLiteral("/poster/");

enum class PosterClickRow {
    ClickAfterArrival,      // a click `ms` after the pointer first reaches a poster
    RestOnAThenClickB,      // rest `ms` on poster A, then onto B and click at once
    ClickWhileLibraryLoads, // starts held until the click's screen shows
    PointWhileAScreenShows, // played after `ms` on a poster, back home, `ms` on three
    WindowHiddenAfterHover, // a core readied, then the window's close button
    RestOnFivePosters,      // `ms` on each of five posters, no click
};

void napMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QPoint screenCentre(const QWidget *widget) {
    return widget->mapToGlobal(widget->rect().center());
}

QByteArray sourceAnswer(const QJsonValue &data) {
    return QJsonDocument(QJsonObject{{"err_code", 200}, {"err_msg", ""}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// A person's hand on the mouse: runs `moves` on a thread of its own with an input connection
// to the display, in wall-clock time, whatever the GUI thread is busy with. Joined as it goes.
class PointerHand {
public:
    explicit PointerHand(std::function<void(XTestInput &)> moves)
        : m_thread([this, moves = std::move(moves)] {
              XTestInput input;
              if (input.isOpen())
                  moves(input);
              else
                  m_error = input.error();
              m_done = true;
          }) {}
    // Runs the event loop until the moves are over; false past `ms` or when the display
    // did not open (error() says so).
    bool finish(int ms = 30000) {
        return QTest::qWaitFor([this] { return m_done.load(); }, ms) && m_error.isEmpty();
    }
    QString error() const { return m_done ? m_error : QStringLiteral("the moves did not end"); }

private:
    std::atomic<bool> m_done{false};
    QString m_error;
    std::jthread m_thread;
};

// Counts the media cores' starts as each start's thread begins, and holds them there while
// closed, so none loads the media library; opens as it goes.
class CoreStartGate {
public:
    explicit CoreStartGate(bool closed) : m_closed(closed) {
        MpvPlayer::setStartHold([this] {
            ++m_starts;
            std::unique_lock lock(m_mutex);
            m_opened.wait(lock, [this] { return !m_closed; });
        });
    }
    ~CoreStartGate() {
        MpvPlayer::setStartHold({});
        open();
        // The starts under way hold a copy of the hold, which reads this.
        MpvPlayer::waitForStarts(30000);
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_opened.notify_all();
    }
    int starts() const { return m_starts; }

private:
    std::atomic<int> m_starts{0};
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_closed;
};
} // namespace

Q_DECLARE_METATYPE(PosterClickRow)

class TestPosterClicks : public QObject {
    Q_OBJECT
    const bool m_child = qEnvironmentVariableIsSet(kPosterClicksChild);
    // The parent's.
    OwnDisplay m_display;
    QString m_displayName;
    // A child's.
    FakeService m_service;
    QPoint m_outside; // a place on the screen outside the window

    TemplateViewController *page() const {
        return qobject_cast<TemplateViewController *>(mwc()->templateViewController());
    }
    qint32 shownPage() const { return mwc()->contentViewController()->currentViewController(); }

    // Runs this row again in a fresh process on the test's own display.
    void runInChild() {
        ProcessRunner child(QCoreApplication::applicationFilePath());
        child.setEnv(QString::fromLatin1(kPosterClicksChild), QStringLiteral("1"));
        child.setEnv(QStringLiteral("DISPLAY"), m_displayName);
        child.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const ProcessResult result = child.run(
            {QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                         QString::fromLatin1(QTest::currentDataTag()))},
            150000);
        QVERIFY2(result.ok() && result.out.contains("PASS   : TestPosterClicks::throughTheWindow("),
                 (result.out + "\n" + result.err.right(20000)).constData());
    }

    // The home page with its posters in view and their pictures in.
    void waitForPosters() {
        QTRY_VERIFY_WITH_TIMEOUT(playablePosters(page()).size() >= 6, 30000);
        const auto picturesIn = [this] {
            const auto pictures = page()->view()->findChildren<PosterPictureView *>();
            return std::all_of(pictures.begin(), pictures.end(), [](const PosterPictureView *p) {
                return !p->isVisible() || p->imageURL().isEmpty();
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(picturesIn(), 30000);
    }

    // The click opened the VOD screen of `videoId`, which asked for that video and plays it.
    void expectPlays(const QString &videoId) {
        const auto source = m_service.waitForRequest(kVideoSourcePath, 30000);
        QVERIFY2(source, "the click opened nothing");
        QCOMPARE(source->queryItem("vid"), videoId);
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), qint32(ContentViewController::Player), 10000);
        VideoViewController *screen = mwc()->videoViewController();
        QVERIFY(screen);
        QCOMPARE(screen->videoId(), videoId);
        QTRY_COMPARE_WITH_TIMEOUT(screen->videoView()->videoPlayer()->state(),
                                  int(QKVideoPlayerStatePlaying), 60000);
    }

    // Requests other than pictures, one line each.
    QStringList requestsBesidesPictures() const {
        QStringList lines;
        for (const FakeRequest &request : m_service.requests())
            if (!request.path.startsWith(kPosterPictures))
                lines << QString::fromUtf8(request.requestLine);
        return lines;
    }

    void setUpChild() {
        QApplication::setQuitOnLastWindowClosed(false);
        const QString clip = MediaFixtures::clip(8.0, 640, 360);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        MpvPlayer::Options options = MpvPlayer::defaultOptions();
        options.audioOutput = QStringLiteral("null");
        options.networkTimeoutSeconds = 5;
        MpvPlayer::setDefaultOptions(options);

        // The demo's pages and pictures; each video's source dispatches to a stream that
        // names it.
        QVERIFY(m_service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(m_service);
        const QString base = m_service.baseUrl().toString();
        m_service.route("GET", kVideoSourcePath, [base](const FakeRequest &request) {
            const QString id = request.queryItem("vid");
            const QJsonObject data{
                {"videoId", id},
                {"videoName", "片 " + id},
                {"hasList", 0},
                {"videoSources",
                 QJsonArray{
                     QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/vod?id=" + id}}}},
                {"videoDomains", QJsonArray{base + "/dispatch"}}};
            return FakeResponse::json(sourceAnswer(data));
        });
        m_service.routePrefix("GET", "/dispatch/", [base](const FakeRequest &request) {
            return FakeResponse::json(
                QJsonDocument(
                    QJsonObject{{"status", "OK"},
                                {"info", base + "/media/clip.mp4?vid=" + request.queryItem("id")}})
                    .toJson());
        });
        m_service.route("GET", "/media/clip.mp4", FakeResponse::file(clip, "video/mp4"));
        MacJsonHttpOperationConfig::singleton().setBase_url(base);

        // The pointer waits off the window, so nothing is pointed at before the row moves it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        m_outside = screen.bottomRight();
        {
            PointerHand hand([this](XTestInput &input) { input.moveTo(m_outside); });
            QVERIFY2(hand.finish(), qPrintable(hand.error()));
        }
        // On the screen, and tall enough for two rows of posters.
        mwc()->mainWindow()->setGeometry(
            QRect(screen.topLeft() + QPoint(100, 40), QSize(1500, 1000)));
        mwc()->mainWindow()->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(mwc()->mainWindow()));
        QVERIFY2(!mwc()->mainWindow()->frameGeometry().contains(m_outside),
                 "the window covers the whole screen");
        waitForPosters();
        m_service.clearLog();
    }

private slots:
    void initTestCase() {
        if (m_child)
            return setUpChild();
        m_displayName = m_display.start();
        QVERIFY2(!m_displayName.isEmpty(), "no X server of the test's own starts (Xvfb)");
    }

    // Requests still running at the end (pictures, the stream) would outlive the event loop.
    void cleanupTestCase() {
        if (!m_child)
            return;
        mwc()->contentViewController()->switchHomeViewController();
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    void throughTheWindow_data() {
        QTest::addColumn<PosterClickRow>("row");
        QTest::addColumn<int>("ms");
        QTest::newRow("click 0 ms after the pointer reaches a poster")
            << PosterClickRow::ClickAfterArrival << 0;
        QTest::newRow("click 50 ms after") << PosterClickRow::ClickAfterArrival << 50;
        QTest::newRow("click 200 ms after") << PosterClickRow::ClickAfterArrival << 200;
        QTest::newRow("rest on A, click B") << PosterClickRow::RestOnAThenClickB << 1000;
        QTest::newRow("click while the media library loads")
            << PosterClickRow::ClickWhileLibraryLoads << 0;
        QTest::newRow("point at posters with a VOD screen in the player tab")
            << PosterClickRow::PointWhileAScreenShows << 1000;
        QTest::newRow("window hidden after a hover") << PosterClickRow::WindowHiddenAfterHover << 0;
        QTest::newRow("rest on five posters") << PosterClickRow::RestOnFivePosters << 2000;
    }

    void throughTheWindow() {
        if (!m_child)
            return runInChild();
        QFETCH(PosterClickRow, row);
        QFETCH(int, ms);
        const QList<PlayablePoster> posters = playablePosters(page());
        QVERIFY(posters.size() >= 6);
        const PlayablePoster first = posters.first();
        const QPoint firstAt = screenCentre(first.view);

        switch (row) {
        case PosterClickRow::ClickAfterArrival: {
            PointerHand hand([&](XTestInput &input) {
                input.moveTo(firstAt);
                napMs(ms);
                input.click();
            });
            QVERIFY2(hand.finish(), qPrintable(hand.error()));
            expectPlays(first.videoId);
            break;
        }
        case PosterClickRow::RestOnAThenClickB: {
            const auto b = std::find_if(posters.begin() + 1, posters.end(),
                                        [&](const auto &p) { return p.videoId != first.videoId; });
            QVERIFY(b != posters.end());
            const QPoint bAt = screenCentre(b->view);
            PointerHand hand([&](XTestInput &input) {
                input.moveTo(firstAt);
                napMs(ms);
                input.moveTo(bAt);
                input.click();
            });
            QVERIFY2(hand.finish(), qPrintable(hand.error()));
            expectPlays(b->videoId);
            // Nothing of A, from the rest or after the click: no source, dispatch or stream.
            for (const FakeRequest &request : m_service.requests()) {
                if (request.path.startsWith(kPosterPictures))
                    continue;
                for (const auto &item : request.queryItems())
                    QVERIFY2(item.second != first.videoId, request.requestLine.constData());
            }
            break;
        }
        case PosterClickRow::ClickWhileLibraryLoads: {
            CoreStartGate gate(true);
            PointerHand hand([&](XTestInput &input) {
                input.moveTo(firstAt);
                input.click();
            });
            QVERIFY2(hand.finish(), qPrintable(hand.error()));
            QVERIFY2(m_service.waitForRequest(kVideoSourcePath, 30000), "the click opened nothing");
            QTRY_COMPARE_WITH_TIMEOUT(shownPage(), qint32(ContentViewController::Player), 10000);
            gate.open();
            expectPlays(first.videoId);
            QCOMPARE(gate.starts(), 1);
            QCOMPARE(MpvPlayer::coresAlive(), 1);
            break;
        }
        case PosterClickRow::PointWhileAScreenShows: {
            BaseButton *browse = mwc()->topViewController()->topSwitchView()->buttonByType(0);
            {
                PointerHand hand([&](XTestInput &input) {
                    input.moveTo(firstAt);
                    napMs(ms);
                    input.click();
                });
                QVERIFY2(hand.finish(), qPrintable(hand.error()));
                expectPlays(first.videoId);
                if (QTest::currentTestFailed())
                    return;
            }
            CoreStartGate gate(false);
            {
                const QPoint browseAt = screenCentre(browse);
                PointerHand hand([&](XTestInput &input) {
                    input.moveTo(browseAt);
                    input.click();
                });
                QVERIFY2(hand.finish(), qPrintable(hand.error()));
                QTRY_COMPARE_WITH_TIMEOUT(shownPage(), qint32(ContentViewController::Home), 10000);
            }
            waitForPosters();
            if (QTest::currentTestFailed())
                return;
            m_service.clearLog();
            const QList<PlayablePoster> shown = playablePosters(page());
            QList<QPoint> places;
            for (qsizetype i = 0; i < 3; ++i)
                places << screenCentre(shown[i].view);
            PointerHand hand([&](XTestInput &input) {
                for (const QPoint &at : places) {
                    input.moveTo(at);
                    napMs(ms);
                }
            });
            QVERIFY2(hand.finish(), qPrintable(hand.error()));
            // The screen's engine keeps its own core; none is started beside it, nothing asked.
            QCOMPARE(gate.starts(), 0);
            QCOMPARE(MpvPlayer::coresAlive(), 1);
            QCOMPARE(m_service.requestCount(kVideoSourcePath), 0);
            break;
        }
        case PosterClickRow::WindowHiddenAfterHover: {
            {
                PointerHand hand([&](XTestInput &input) { input.moveTo(firstAt); });
                QVERIFY2(hand.finish(), qPrintable(hand.error()));
            }
            // The core readied and started.
            QTRY_VERIFY_WITH_TIMEOUT(
                MpvPlayer::coresAlive() == 1 && MpvPlayer::startsUnderWay() == 0, 30000);
            const QPoint closeAt =
                screenCentre(mwc()->topViewController()->topSystemView()->closeButton());
            PointerHand hand([&](XTestInput &input) {
                input.moveTo(closeAt);
                input.click();
            });
            QVERIFY2(hand.finish(), qPrintable(hand.error()));
            QTRY_VERIFY_WITH_TIMEOUT(!mwc()->mainWindow()->isVisible(), 10000);
            QCOMPARE(MpvPlayer::coresAlive(), 0);
            break;
        }
        case PosterClickRow::RestOnFivePosters: {
            QList<QPoint> places;
            for (qsizetype i = 0; i < 5; ++i)
                places << screenCentre(posters[i].view);
            PointerHand hand([&](XTestInput &input) {
                for (const QPoint &at : places) {
                    input.moveTo(at);
                    napMs(ms);
                }
            });
            QVERIFY2(hand.finish(60000), qPrintable(hand.error()));
            QCOMPARE(shownPage(), qint32(ContentViewController::Home));
            QVERIFY2(requestsBesidesPictures().isEmpty(),
                     qPrintable(requestsBesidesPictures().join('\n')));
            break;
        }
        }
    }
};

VYRO_TEST_MAIN(TestPosterClicks)
#include "tst_posterclicks.moc"
