#include "uikit/WebCacheImageView.h"

#include "BaseKit/utils/OTFileCacheManager.h"
#include "uikit/ModalRunner.h"
#include "uikit/OTWebImageDownloadRequest.h"

#include "platform/HttpTask.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "support/FakeService.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"

namespace {

QByteArray png(QColor color, QSize size = {300, 420}) {
    return PosterRenderer::solidPng(size, color);
}

// Records what the view tells its delegate, and whether it came inside setImageURL.
struct Recorder : WebCacheImageViewDelegate {
    struct Event {
        bool success;
        QSize size;
        bool duringCall;
    };
    QList<Event> events;
    bool inCall = false;
    void imageViewDownloadImageSuccessed(WebCacheImageView *, const QImage &image,
                                         const QByteArray &) override {
        events << Event{true, image.size(), inCall};
    }
    void imageViewDownloadImageFailed(WebCacheImageView *) override {
        events << Event{false, {}, inCall};
    }
    void load(WebCacheImageView &view, const QUrl &url) {
        inCall = true;
        view.setImageURL(url);
        inCall = false;
    }
};

QColor centre(const WebCacheImageView &view) {
    return view.image().isNull() ? QColor() : view.image().pixelColor(10, 10);
}

} // namespace

Q_DECLARE_METATYPE(FakeResponse)

class TestWebImage : public QObject {
    Q_OBJECT
    FakeService service;

    // Shows a magenta picture, then loads `path` into the same view: what that load
    // reported, and the colour the view shows afterwards.
    std::pair<Recorder::Event, QColor> loadOverAShownPicture(const QString &path) {
        service.route("GET", "/p/shown.png", FakeResponse::bytes(png(Qt::magenta)));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        r.load(view, service.url("/p/shown.png"));
        if (!QTest::qWaitFor([&] { return r.events.size() == 1; }, 5000))
            return {};
        r.load(view, service.url(path));
        if (!QTest::qWaitFor([&] { return r.events.size() == 2; }, 8000))
            return {};
        return {r.events[1], centre(view)};
    }

private slots:
    void initTestCase() { QVERIFY(service.start()); }
    void init() {
        service.clearRoutes();
        service.clearLog();
    }

    // The first view downloads and fades in; a second view of the same URL is served
    // from the picture cache inside setImageURL, with no request.
    void downloadsThenServesFromTheCache() {
        service.route("GET", "/p/a.png", FakeResponse::bytes(png(Qt::red), "image/png"));
        const QUrl url = service.url("/p/a.png");
        WebCacheImageView first;
        Recorder r1;
        first.setWebCacheDelegate(&r1);
        r1.load(first, url);
        QCOMPARE(first.imageURL(), url);
        QVERIFY(r1.events.isEmpty());
        QTRY_COMPARE(r1.events.size(), 1);
        QVERIFY(r1.events[0].success);
        QCOMPARE(r1.events[0].size, QSize(300, 420));
        QVERIFY(first.isFading());
        QVERIFY(first.imageURL().isEmpty());
        QTRY_VERIFY(!first.isFading());
        QCOMPARE(centre(first), QColor(Qt::red));

        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            "/VyroTV/OTFileCache/OTImageWebCache/" +
            OTFileCacheManager::md5(url.toString(QUrl::FullyEncoded));
        QVERIFY(QFileInfo::exists(file));

        WebCacheImageView second;
        Recorder r2;
        second.setWebCacheDelegate(&r2);
        r2.load(second, url);
        QCOMPARE(r2.events.size(), 1);
        QVERIFY(r2.events[0].success && r2.events[0].duringCall);
        QVERIFY(second.isFading()); // a cached picture fades in like a downloaded one
        QCOMPARE(service.requestCount("/p/a.png"), 1);
        // Not decoded again: both views hold the one image.
        QCOMPARE(second.image().cacheKey(), first.image().cacheKey());
    }

    // The decoded pictures are known by their bytes, not their address: an address whose
    // answer changed shows the new picture, and the same bytes under another address are
    // decoded once.
    void decodedPicturesFollowTheBytes() {
        const QByteArray blue = png(Qt::blue, {120, 90});
        service.route("GET", "/p/changing.png", FakeResponse::bytes(blue, "image/png"));
        service.route("GET", "/p/same-bytes.png", FakeResponse::bytes(blue, "image/png"));
        WebCacheImageView first;
        first.setImageURL(service.url("/p/changing.png"));
        QTRY_COMPARE(centre(first), QColor(Qt::blue));
        WebCacheImageView twin;
        twin.setImageURL(service.url("/p/same-bytes.png"));
        QTRY_COMPARE(centre(twin), QColor(Qt::blue));
        QCOMPARE(twin.image().cacheKey(), first.image().cacheKey());

        // The picture cache forgets the address; its next answer is another picture.
        OTWebImageDownloadRequest::fileCacheManagerInstance().clearAllCache();
        service.route("GET", "/p/changing.png",
                      FakeResponse::bytes(png(Qt::green, {120, 90}), "image/png"));
        WebCacheImageView again;
        again.setImageURL(service.url("/p/changing.png"));
        QTRY_COMPARE(centre(again), QColor(Qt::green));
    }

    void cancelledLoadReportsNothing() {
        service.route("GET", "/p/c.png", FakeResponse::bytes(png(Qt::blue)).delayed(100));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        r.load(view, service.url("/p/c.png"));
        view.cancelWebImageLoad();
        QVERIFY(view.imageURL().isEmpty());
        QTest::qWait(400);
        QVERIFY(r.events.isEmpty());
        QVERIFY(view.image().isNull());
    }

    // Once the view has a new URL, the earlier answer never reaches it, and the picture
    // it shows stays until the new one arrives.
    void newUrlWinsAndOldPictureStays() {
        service.route("GET", "/p/old.png", FakeResponse::bytes(png(Qt::green)));
        service.route("GET", "/p/slow.png", FakeResponse::bytes(png(Qt::yellow)).delayed(300));
        service.route("GET", "/p/new.png", FakeResponse::bytes(png(Qt::cyan)).delayed(150));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        r.load(view, service.url("/p/old.png"));
        QTRY_COMPARE(r.events.size(), 1);

        r.load(view, service.url("/p/slow.png"));
        r.load(view, service.url("/p/new.png"));
        QCOMPARE(centre(view), QColor(Qt::green));
        QTRY_COMPARE(r.events.size(), 2);
        QCOMPARE(centre(view), QColor(Qt::cyan));
        QTest::qWait(400);
        QCOMPARE(r.events.size(), 2);
        QCOMPARE(centre(view), QColor(Qt::cyan));
    }

    // An error page, an empty answer, a lost connection, or an answer over the picture
    // road's size or past its deadline (the tests' time-out scale shortens it to 2.4 s) is a
    // failure: the delegate is told, the picture stays, and nothing is cached.
    void badAnswersFailAndCacheNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("response");
        QTest::newRow("404 with a body") << "/p/404.png" << FakeResponse::withStatus(404, "<html>");
        QTest::newRow("empty 200") << "/p/empty.png" << FakeResponse::bytes(QByteArray());
        QTest::newRow("connection cut")
            << "/p/cut.png" << FakeResponse::bytes(png(Qt::red)).truncateAfter(10);
        QTest::newRow("endless")
            << "/p/endless.png"
            << FakeResponse::bytes(png(Qt::red)).endless('\0').throttle(16 << 20);
        QTest::newRow("announced over the cap")
            << "/p/huge.png"
            << FakeResponse::bytes(png(Qt::red))
                   .paddedTo(OTWebImageDownloadRequest::kMaxPictureBytes + 1)
                   .throttle(64 * 1024);
        QTest::newRow("trickling past the deadline")
            << "/p/trickle.png" << FakeResponse::bytes(png(Qt::red)).endless().throttle(20000);
    }
    void badAnswersFailAndCacheNothing() {
        QFETCH(QString, path);
        QFETCH(FakeResponse, response);
        service.route("GET", path, response);
        HttpTask::setTimeoutScale(0.02);
        const auto [event, shown] = loadOverAShownPicture(path);
        HttpTask::setTimeoutScale(1);
        QVERIFY(!event.success);
        QCOMPARE(shown, QColor(Qt::magenta));
        QVERIFY(!OTWebImageDownloadRequest::fileCacheManagerInstance().cacheDataExistForKey(
            service.url(path).toString(QUrl::FullyEncoded)));
    }

    // A picture that announces more pixels than a picture of the screens ever needs is
    // refused before it is decoded, and fails like one that did not load.
    void aPictureTooLargeToDecodeFails() {
        QImage huge(8000, 8000, QImage::Format_Mono); // 8 MB here, 256 MB at 4 bytes a pixel
        huge.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && huge.save(&buffer, "PNG"));
        QVERIFY(bytes.size() < 100 * 1024);
        service.route("GET", "/p/pixels.png", FakeResponse::bytes(bytes, "image/png"));
        const auto [event, shown] = loadOverAShownPicture("/p/pixels.png");
        QVERIFY(!event.success);
        QCOMPARE(shown, QColor(Qt::magenta));
    }

    // Bytes that are no picture still count as an answer: the view is cleared and the
    // delegate gets a null picture.
    void bytesThatAreNoPictureClearTheView() {
        service.route("GET", "/p/ok.png", FakeResponse::bytes(png(Qt::red)));
        service.route("GET", "/p/text", FakeResponse::text("not a picture"));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        r.load(view, service.url("/p/ok.png"));
        QTRY_COMPARE(r.events.size(), 1);
        r.load(view, service.url("/p/text"));
        QTRY_COMPARE(r.events.size(), 2);
        QVERIFY(r.events[1].success);
        QVERIFY(r.events[1].size.isEmpty());
        QVERIFY(view.image().isNull());
    }

    // Only web addresses are fetched; no picture is read from the local disk.
    void onlyWebUrlsAreFetched() {
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        const QString local = QDir::temp().filePath("vyro-local.png");
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(Qt::red));
        f.close();
        r.load(view, QUrl::fromLocalFile(local));
        QTRY_COMPARE(r.events.size(), 1);
        QVERIFY(!r.events[0].success);
        QVERIFY(view.image().isNull());
        QFile::remove(local);
    }

    // Picture loads wait while a modal window runs, then go on.
    void loadsWaitForTheModalRun() {
        service.route("GET", "/p/modal.png", FakeResponse::bytes(png(Qt::red)));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        QWidget window;
        int requestsDuringRun = -1;
        qsizetype eventsDuringRun = -1;
        QTimer::singleShot(0, &window, [&] { view.setImageURL(service.url("/p/modal.png")); });
        QTimer::singleShot(300, &window, [&] {
            requestsDuringRun = service.requestCount("/p/modal.png");
            eventsDuringRun = r.events.size();
            ModalRunner::shared().stopModal();
        });
        ModalRunner::shared().runModalForWindow(&window);
        QCOMPARE(requestsDuringRun, 0);
        QCOMPARE(eventsDuringRun, 0);
        QTRY_COMPARE(r.events.size(), 1);
        QVERIFY(r.events[0].success);
    }

    // A view that goes away while its picture downloads hears nothing and stores nothing.
    void viewGoneMeansNothingStored() {
        service.route("GET", "/p/gone.png", FakeResponse::bytes(png(Qt::red)).delayed(100));
        auto *view = new WebCacheImageView;
        view->setImageURL(service.url("/p/gone.png"));
        QVERIFY(service.waitForRequest("/p/gone.png"));
        delete view;
        QTest::qWait(300);
        QVERIFY(!OTWebImageDownloadRequest::fileCacheManagerInstance().cacheDataExistForKey(
            service.url("/p/gone.png").toString(QUrl::FullyEncoded)));
    }
};

VYRO_TEST_MAIN(TestWebImage)
#include "tst_webimage.moc"
