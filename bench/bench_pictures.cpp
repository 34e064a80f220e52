// A poster grid of 48 pictures (300x420 PNG) from the fake service on loopback: the time
// until every picture is decoded and set, first from the network, then from the picture
// cache (still decoded), then from the picture cache once the decoded pictures were let go,
// the requests each pass sent, and the memory the decoded pictures hold.
#include "uikit/PictureDecoder.h"
#include "uikit/WebCacheImageView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "support/FakeService.h"
#include "support/TempHome.h"

#include <cstdio>

namespace {

constexpr int kPictures = 48;
constexpr int kColumns = 8;

// A poster-like picture: a gradient with some grain, so it compresses like a photo would
// rather than like a flat colour.
QByteArray poster(int index) {
    QImage image(300, 420, QImage::Format_RGB32);
    QRandomGenerator grain(quint32(index + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain.bounded(24));
            line[x] = qRgb((x + index * 37 + noise) % 256, (y / 2 + noise) % 256,
                           (index * 11 + noise) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Counter : WebCacheImageViewDelegate {
    int done = 0;
    int failed = 0;
    void imageViewDownloadImageSuccessed(WebCacheImageView *, const QImage &,
                                         const QByteArray &) override {
        ++done;
    }
    void imageViewDownloadImageFailed(WebCacheImageView *) override { ++failed; }
};

struct Pass {
    double ms = 0;
    int requests = 0;
    qint64 decodedBytes = 0;
    int failed = 0;
};

Pass runPass(FakeService &service, const QList<QUrl> &urls) {
    QWidget grid;
    auto *layout = new QGridLayout(&grid);
    QList<WebCacheImageView *> views;
    Counter counter;
    for (int i = 0; i < urls.size(); ++i) {
        auto *view = new WebCacheImageView;
        view->setFixedSize(150, 210);
        view->setWebCacheDelegate(&counter);
        layout->addWidget(view, i / kColumns, i % kColumns);
        views << view;
    }
    grid.show();
    QCoreApplication::processEvents();

    const int before = service.requestCount();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < urls.size(); ++i)
        views[i]->setImageURL(urls[i]);
    while (counter.done + counter.failed < urls.size() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    Pass pass;
    pass.ms = double(clock.nsecsElapsed()) / 1e6;
    pass.requests = service.requestCount() - before;
    pass.failed = counter.failed + (urls.size() - counter.done - counter.failed);
    for (const WebCacheImageView *view : views)
        pass.decodedBytes += view->image().sizeInBytes();
    return pass;
}

} // namespace

int main(int argc, char *argv[]) {
    TempHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName("VyroTV");

    FakeService service;
    if (!service.start()) {
        std::fprintf(stderr, "the fake service did not start\n");
        return 1;
    }
    QList<QUrl> urls;
    qint64 encodedBytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        const QByteArray png = poster(i);
        encodedBytes += png.size();
        const QString path = QString("/posters/%1.png").arg(i);
        service.route("GET", path, FakeResponse::bytes(png, "image/png"));
        urls << service.url(path);
    }

    const Pass network = runPass(service, urls);
    const Pass cached = runPass(service, urls);
    // As a page shown again after the player: nothing holds the pictures, each file decodes.
    PictureDecoder::releaseUnused();
    const Pass decodedAgain = runPass(service, urls);

    std::printf("pictures                %d (300x420 PNG, %.1f KiB encoded on average)\n",
                kPictures, double(encodedBytes) / kPictures / 1024);
    std::printf("network pass            %8.1f ms  %d requests  %d failed\n", network.ms,
                network.requests, network.failed);
    std::printf("cached pass             %8.1f ms  %d requests  %d failed\n", cached.ms,
                cached.requests, cached.failed);
    std::printf("cached / network        %8.2f\n", cached.ms / network.ms);
    std::printf("cached, decoded again   %8.1f ms  %d requests  %d failed\n", decodedAgain.ms,
                decodedAgain.requests, decodedAgain.failed);
    std::printf("decoded pictures held   %8.1f MiB (%.0f KiB each)\n",
                double(network.decodedBytes) / (1024 * 1024),
                double(network.decodedBytes) / kPictures / 1024);
    return network.failed == 0 && cached.failed == 0 && cached.requests == 0 &&
                   decodedAgain.failed == 0 && decodedAgain.requests == 0
               ? 0
               : 1;
}
