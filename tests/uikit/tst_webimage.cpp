#include "uikit/WebCacheImageView.h"

#include "BaseKit/utils/OTFileCacheManager.h"
#include "uikit/ModalRunner.h"
#include "uikit/OTWebImageDownloadRequest.h"
#include "uikit/PictureDecoder.h"

#include "platform/HttpTask.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "support/FakeService.h"
#include "support/HostilePictures.h"
#include "support/MainThreadBeat.h"
#include "support/PosterRenderer.h"
#include "support/ProcessRunner.h"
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

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

QByteArray littleEndian16(int value) {
    QByteArray bytes;
    bytes += char(value & 0xff);
    bytes += char((value >> 8) & 0xff);
    return bytes;
}

// A GIF of `frames` frames of one colour, `frame` pixels each, on a logical screen of
// `screen` (an empty screen takes the size of the first frame, as readers do); with
// `headerOnly` each frame's pixels end after its first few. Qt writes no GIF: the pixels are
// coded by hand, a clear code before every second one, so the codes stay three bits wide.
QByteArray gif(QSize screen, QSize frame, QColor colour, int frames, bool headerOnly = false) {
    QByteArray out = "GIF89a" + littleEndian16(screen.width()) + littleEndian16(screen.height());
    out += QByteArray("\x80\x00\x00", 3); // a global table of two colours
    out += char(colour.red());
    out += char(colour.green());
    out += char(colour.blue());
    out += QByteArray(3, '\0');
    QByteArray codes; // 3-bit codes: 4 clears, 5 ends, 0 is the colour
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    const qint64 pixels = headerOnly ? 16 : qint64(frame.width()) * frame.height();
    for (qint64 i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(4);
        put(0);
    }
    put(5);
    if (count > 0)
        codes += char(bits & 0xff);
    for (int f = 0; f < frames; ++f) {
        out += QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 100 ms a frame
        out += ',' + littleEndian16(0) + littleEndian16(0) + littleEndian16(frame.width()) +
               littleEndian16(frame.height()) + '\0';
        out += char(2); // the smallest code size
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out += char(block.size()) + block;
        }
        out += '\0';
    }
    return out + ';';
}

QByteArray littleEndian32(quint32 value) {
    return littleEndian16(int(value & 0xffff)) + littleEndian16(int(value >> 16));
}

// A BMP of `size` pixels of one colour, coded as runs of 8-bit pixels (Qt writes no such
// BMP), so a large picture takes a few bytes a line.
QByteArray bmpRuns(QSize size, QColor colour) {
    QByteArray pixels;
    for (int y = 0; y < size.height(); ++y) {
        for (int left = size.width(); left > 0; left -= 255)
            pixels += char(std::min(left, 255)) + QByteArray(1, '\0');
        pixels += QByteArray(2, '\0'); // end of line
    }
    pixels += QByteArray("\x00\x01", 2); // end of picture
    const quint32 offset = 14 + 40 + 4;
    QByteArray out = "BM" + littleEndian32(offset + quint32(pixels.size())) + littleEndian32(0) +
                     littleEndian32(offset);
    out += littleEndian32(40) + littleEndian32(quint32(size.width())) +
           littleEndian32(quint32(size.height())) + littleEndian16(1) + littleEndian16(8) +
           littleEndian32(1) /* runs of 8-bit pixels */ + littleEndian32(quint32(pixels.size())) +
           littleEndian32(2835) + littleEndian32(2835) + littleEndian32(1) + littleEndian32(1);
    out += char(colour.blue());
    out += char(colour.green());
    out += char(colour.red());
    out += '\0';
    return out + pixels;
}

QByteArray solidJpeg(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, "JPEG");
}

// JPEG pieces for the scan count: a segment with its length, a start of scan of one
// component followed by its coded data.
QByteArray jpegSegment(char marker, const QByteArray &payload) {
    const int length = int(payload.size()) + 2;
    return QByteArray("\xff") + marker + char(length >> 8) + char(length & 0xff) + payload;
}

QByteArray jpegScan(const QByteArray &coded = "\x12\x34") {
    return jpegSegment('\xda', QByteArray("\x01\x01\x00\x00\x3f\x00", 6)) + coded;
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

    // A hidden page's views let go of their pictures: the kept pictures that nothing holds
    // go with them, those still shown stay, and a picture let go is decoded again.
    void keptPicturesNobodyHoldsGoOnRelease() {
        const QByteArray shownBytes = png(QColor(10, 20, 30), {200, 100});
        const QByteArray hiddenBytes = png(QColor(40, 50, 60), {200, 100});
        const QImage shown = PictureDecoder::decode(shownBytes);
        QImage hidden = PictureDecoder::decode(hiddenBytes);
        const qint64 hiddenKey = hidden.cacheKey();
        const qint64 kept = PictureDecoder::keptBytes();
        QVERIFY(kept >= shown.sizeInBytes() + hidden.sizeInBytes());
        hidden = QImage();

        PictureDecoder::releaseUnused();
        QVERIFY(PictureDecoder::keptBytes() <= kept - 200 * 100 * 4);
        QCOMPARE(PictureDecoder::decode(shownBytes).cacheKey(), shown.cacheKey());
        const QImage again = PictureDecoder::decode(hiddenBytes);
        QVERIFY(again.cacheKey() != hiddenKey);
        QCOMPARE(again.pixelColor(5, 5), QColor(40, 50, 60));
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

    // An error page, an empty answer, a lost connection, an answer over the picture road's
    // size or past its deadline (the tests' time-out scale shortens it to 2.4 s), or bytes
    // that are no picture in a raster format the service sends (whatever their address or
    // content type say) is a failure: the delegate is told, the picture stays, and nothing
    // is cached.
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
        // Only the raster formats the service sends are read, known by their first bytes.
        QTest::newRow("text") << "/p/text" << FakeResponse::text("not a picture");
        QTest::newRow("SVGZ bomb")
            << "/p/bomb.svgz" << FakeResponse::bytes(HostilePictures::svgzBomb(), "image/svg+xml");
        QTest::newRow("nested <use> SVG")
            << "/p/use.svg"
            << FakeResponse::bytes(HostilePictures::nestedUseSvg(), "image/svg+xml");
        QTest::newRow("SVG bytes under a PNG's address and type")
            << "/p/mislabelled.png"
            << FakeResponse::bytes(HostilePictures::plainSvg(), "image/png");
        QTest::newRow("cut PNG") << "/p/cut-short.png"
                                 << FakeResponse::bytes(png(Qt::red).left(60), "image/png");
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

    // An error answer whose body never ends fails the picture as its head arrives, with its
    // status: none of its body is read or handed on as picture data.
    void anEndlessErrorAnswerFailsAtItsHead() {
        service.route("GET", "/p/denied.png",
                      FakeResponse::text("{", 401)
                          .header("WWW-Authenticate", "Basic realm=\"vyro\"")
                          .endless()
                          .throttle(16 << 20));
        struct Delegate : OTWebImageDownloadRequestDelegate {
            std::optional<HttpError> failure;
            qsizetype dataSeen = 0;
            void otWebImageDownloadRequestDownloadSuccessed(OTWebImageDownloadRequest *,
                                                            const QByteArray &, bool) override {
                QFAIL("an error answer became a picture");
            }
            void otWebImageDownloadRequestFailed(OTWebImageDownloadRequest *,
                                                 const HttpError &error) override {
                failure = error;
            }
            void otWebImageDownloadRequestImageDataUpdated(OTWebImageDownloadRequest *,
                                                           const QByteArray &data) override {
                dataSeen = data.size();
            }
        } delegate;
        OTWebImageDownloadRequest request(service.url("/p/denied.png"));
        request.setDelegate(&delegate);
        request.start();
        QTRY_VERIFY_WITH_TIMEOUT(delegate.failure.has_value(), 8000);
        QCOMPARE(delegate.failure->statusCode, 401);
        QCOMPARE(delegate.dataSeen, qsizetype(0));
    }

    // A picture that announces more pixels than a picture of the screens ever needs is
    // refused before it is decoded, in every format read, and fails like one that did not
    // load.
    void aPictureTooLargeToDecodeFails_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each would decode whole without the bound: 3000 x 3000 is 36 MB at 4 bytes a pixel,
        // within Qt's own limit.
        QImage huge(3000, 3000, QImage::Format_Mono); // 1 MB here
        huge.fill(0);
        QTest::newRow("PNG") << encoded(huge, "PNG");
        QTest::newRow("JPEG") << solidJpeg({3000, 3000}, Qt::red);
        QTest::newRow("BMP") << bmpRuns({3000, 3000}, Qt::red);
        // No logical screen: the first frame's size makes it; its pixels end early, and the
        // rest of the frame is filled.
        QTest::newRow("animated GIF") << gif({0, 0}, {3000, 3000}, Qt::red, 2, true);
    }
    void aPictureTooLargeToDecodeFails() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty() && bytes.size() < 1024 * 1024);
        service.route("GET", "/p/pixels", FakeResponse::bytes(bytes, "image/png"));
        const auto [event, shown] = loadOverAShownPicture("/p/pixels");
        QVERIFY(!event.success);
        QCOMPARE(shown, QColor(Qt::magenta));
        QVERIFY(!OTWebImageDownloadRequest::fileCacheManagerInstance().cacheDataExistForKey(
            service.url("/p/pixels").toString(QUrl::FullyEncoded)));
    }

    // Each raster format the service sends is read by its bytes, whatever its address and
    // content type say (here ".svg" and "image/webp").
    void rasterPicturesDecodeByTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QImage green(40, 30, QImage::Format_RGB32);
        green.fill(Qt::green);
        QTest::newRow("PNG") << encoded(green, "PNG");
        QTest::newRow("JPEG") << encoded(green, "JPEG");
        QTest::newRow("BMP") << encoded(green, "BMP");
        QTest::newRow("BMP-runs") << bmpRuns({40, 30}, Qt::green);
        QTest::newRow("animated-GIF") << gif({40, 30}, {40, 30}, Qt::green, 2);
    }
    void rasterPicturesDecodeByTheirBytes() {
        QFETCH(QByteArray, bytes);
        const QString path = QStringLiteral("/p/%1.svg").arg(QTest::currentDataTag());
        service.route("GET", path, FakeResponse::bytes(bytes, "image/webp"));
        const auto [event, shown] = loadOverAShownPicture(path);
        QVERIFY(event.success);
        QCOMPARE(event.size, QSize(40, 30));
        // JPEG is lossy.
        QVERIFY2(shown.green() > 240 && shown.red() < 16 && shown.blue() < 16,
                 qPrintable(shown.name()));
        QVERIFY(OTWebImageDownloadRequest::fileCacheManagerInstance().cacheDataExistForKey(
            service.url(path).toString(QUrl::FullyEncoded)));
    }

    // A cached file that does not decode (a compressed picture an older client stored, or a
    // damaged one) is not read as a picture: it is removed and the picture fetched again.
    void aCachedFileThatDoesNotDecodeIsFetchedAgain_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("SVGZ bomb") << HostilePictures::svgzBomb();
        QTest::newRow("cut PNG") << png(Qt::red).left(200);
    }
    void aCachedFileThatDoesNotDecodeIsFetchedAgain() {
        QFETCH(QByteArray, stored);
        const QByteArray fresh = png(Qt::green);
        service.route("GET", "/p/stored.png", FakeResponse::bytes(fresh, "image/png"));
        const QString key = service.url("/p/stored.png").toString(QUrl::FullyEncoded);
        OTFileCacheManager &cache = OTWebImageDownloadRequest::fileCacheManagerInstance();
        QVERIFY(cache.storeData(stored, key));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        r.load(view, service.url("/p/stored.png"));
        QTRY_COMPARE(r.events.size(), 1);
        QVERIFY(r.events[0].success && !r.events[0].duringCall);
        QCOMPARE(centre(view), QColor(Qt::green));
        QCOMPARE(service.requestCount("/p/stored.png"), 1);
        QCOMPARE(cache.dataForKey(key).value_or(QByteArray()), fresh);
    }

    // The scans are counted where the decoder meets them: not inside another segment, after
    // the end of image or in coded data (where 0xFF is stuffed and a restart marker carries
    // nothing), but also behind fill bytes and stray bytes the decoder skips.
    void jpegScansAreCountedWhereTheDecoderMeetsThem_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("scans");
        const QByteArray start = "\xff\xd8";
        const QByteArray end = "\xff\xd9";
        const QByteArray tables = jpegSegment('\xdb', QByteArray(65, '\x01'));
        QTest::newRow("two scans") << start + tables + jpegScan() + jpegScan() + end << 2;
        QTest::newRow("start-of-scan bytes inside a segment")
            << start + jpegSegment('\xe1', "Exif" + QByteArray(2, '\0') + "\xff\xda\xff\xda") +
                   jpegScan() + end
            << 1;
        QTest::newRow("stuffed and restart markers in coded data")
            << start + jpegScan(QByteArray("\x11\xff\x00\xda\xff\xd0\x00\x04", 8)) + jpegScan() +
                   end
            << 2;
        QTest::newRow("fill bytes before a marker")
            << start + jpegScan("\x11\xff\xff\xff") + jpegScan() + end << 2;
        QTest::newRow("stray bytes between segments")
            << start + tables + QByteArray("\x01\xff\x00\x02", 4) + jpegScan() + end << 1;
        QTest::newRow("a length under two")
            << start + QByteArray("\xff\xe1\x00\x00", 4) + jpegScan() +
                   QByteArray("\xff\xe2\x00\x01", 4) + jpegScan() + end
            << 2;
        QTest::newRow("after the end of image")
            << start + jpegScan() + end + jpegScan() + jpegScan() << 1;
        QTest::newRow("cut inside a scan's header") << start + jpegScan() + "\xff\xda\x00" << 2;
        QTest::newRow("counted one past the bound")
            << start + jpegScan().repeated(5000) + end << PictureDecoder::kMaxJpegScans + 1;
    }
    void jpegScansAreCountedWhereTheDecoderMeetsThem() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, scans);
        QCOMPARE(PictureDecoder::jpegScanCount(bytes), scans);
    }

    // Every cut of a real progressive JPEG is walked within its bytes, counting what it holds.
    void everyCutOfAJpegIsCountedWithinItsBytes() {
        const QByteArray jpeg = HostilePictures::progressiveJpeg({40, 30}, Qt::green);
        int last = 0;
        for (qsizetype length = 2; length <= jpeg.size(); ++length) {
            // A copy of its own, so reading past it is seen by the address sanitizer.
            const QByteArray cut(jpeg.constData(), length);
            const int scans = PictureDecoder::jpegScanCount(cut);
            QVERIFY(scans >= last && scans <= 10);
            last = scans;
        }
        QCOMPARE(last, 10);
    }

    // However long a picture takes to decode, from the network or from the picture cache, the
    // main thread goes on meanwhile (its timer keeps its pace). A JPEG of more scans than any
    // encoder writes fails like any picture that does not decode (a cached one is removed and
    // fetched again, here in vain); the slowest one taken, as large and of as many scans as
    // allowed, and an ordinary progressive one decode.
    void noPictureHoldsTheMainThread_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QSize>("decoded"); // none: refused
        const QByteArray bomb = HostilePictures::progressiveJpeg({1024, 1024}, Qt::red, 3000);
        const QByteArray slowest =
            HostilePictures::progressiveJpeg({4096, 2048}, Qt::red, PictureDecoder::kMaxJpegScans);
        const QByteArray ordinary = HostilePictures::progressiveJpeg({300, 420}, Qt::red);
        QVERIFY(PictureDecoder::jpegScanCount(bomb) > PictureDecoder::kMaxJpegScans);
        QCOMPARE(PictureDecoder::jpegScanCount(slowest), PictureDecoder::kMaxJpegScans);
        QCOMPARE(PictureDecoder::jpegScanCount(ordinary), 10);
        for (const bool cached : {false, true}) {
            const char *from = cached ? "from the cache" : "from the network";
            QTest::addRow("3000 scans %s", from) << bomb << cached << QSize();
            QTest::addRow("slowest taken %s", from) << slowest << cached << QSize(4096, 2048);
            QTest::addRow("progressive %s", from) << ordinary << cached << QSize(300, 420);
        }
    }
    void noPictureHoldsTheMainThread() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cached);
        QFETCH(QSize, decoded);
        static int loads = 0;
        const QString path = QStringLiteral("/p/scans-%1.jpg").arg(++loads);
        const QString key = service.url(path).toString(QUrl::FullyEncoded);
        OTFileCacheManager &cache = OTWebImageDownloadRequest::fileCacheManagerInstance();
        if (cached) {
            QVERIFY(cache.storeData(bytes, key));
            service.route("GET", path, FakeResponse::withStatus(404));
        } else {
            service.route("GET", path, FakeResponse::bytes(bytes, "image/jpeg"));
        }
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        MainThreadBeat beat;
        r.load(view, service.url(path));
        QTRY_VERIFY_WITH_TIMEOUT(!r.events.isEmpty(), 30000);
        QVERIFY2(beat.longestGapMs() < 250, qPrintable(QString::number(beat.longestGapMs())));
        QCOMPARE(r.events.size(), 1);
        QVERIFY(!r.events[0].duringCall);
        QCOMPARE(r.events[0].success, decoded.isValid());
        QCOMPARE(r.events[0].size, decoded);
        QCOMPARE(service.requestCount(path), cached && decoded.isValid() ? 0 : 1);
        QCOMPARE(cache.cacheDataExistForKey(key), decoded.isValid());
    }

    // A cached picture still decoding never reaches a view that was given another URL
    // meanwhile, nor the view's delegate.
    void aNewUrlWinsOverACachedPictureStillDecoding() {
        const QByteArray slowest =
            HostilePictures::progressiveJpeg({4096, 2048}, Qt::blue, PictureDecoder::kMaxJpegScans);
        const QString key = service.url("/p/decoding.jpg").toString(QUrl::FullyEncoded);
        QVERIFY(OTWebImageDownloadRequest::fileCacheManagerInstance().storeData(slowest, key));
        service.route("GET", "/p/next.png", FakeResponse::bytes(png(Qt::green, {40, 30})));
        WebCacheImageView view;
        Recorder r;
        view.setWebCacheDelegate(&r);
        r.load(view, service.url("/p/decoding.jpg"));
        r.load(view, service.url("/p/next.png"));
        QTRY_COMPARE(r.events.size(), 1);
        QCOMPARE(r.events[0].size, QSize(40, 30));
        QTest::qWait(3000); // longer than the first picture takes to decode
        QCOMPARE(r.events.size(), 1);
        QCOMPARE(view.image().size(), QSize(40, 30));
    }

    // The application's end waits for no decode under way: the helper starts the 3000-scan
    // JPEG and the slowest one taken aside and quits while the second decodes. It delivers
    // nothing after the quit, and the process ends cleanly under the test build's sanitizers.
    void theQuitWaitsForNoDecode() {
        ProcessRunner helper(ProcessRunner::helperPath("uikit_helper_picturequit"));
        QTemporaryDir home;
        helper.setHome(home.path());
        helper.setEnv("QT_QPA_PLATFORM", "offscreen");
        const ProcessResult result = helper.run({}, 60000);
        QVERIFY2(result.ok(), result.err.constData());
        QVERIFY2(!result.err.contains("Sanitizer") && !result.err.contains("runtime error"),
                 result.err.constData());
        const QList<QByteArray> lines = result.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(!lines[0].contains("slowest taken"), lines[0].constData()); // under way
        QVERIFY(lines[1].startsWith("application end ms: "));
        const int endMs = lines[1].mid(qsizetype(strlen("application end ms: "))).toInt();
        QVERIFY2(endMs < 500, lines[1].constData());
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
