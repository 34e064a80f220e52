// Starts two decodes aside, a 3000-scan JPEG and the slowest JPEG the decoder takes (as large
// and of as many scans as allowed), and lets the application end 200 ms later, while the
// second still decodes. Prints which results arrived before the quit and how long the
// application object took to go; nothing may arrive after it.
#include "uikit/PictureDecoder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "support/HostilePictures.h"

int main(int argc, char *argv[]) {
    QStringList delivered;
    QElapsedTimer clock;
    {
        QGuiApplication app(argc, argv);
        const QByteArray bomb = HostilePictures::progressiveJpeg({2048, 2048}, Qt::red, 3000);
        const QByteArray slowest =
            HostilePictures::progressiveJpeg({4096, 2048}, Qt::red, PictureDecoder::kMaxJpegScans);
        PictureDecoder::decodeAside(bomb, &app, [&delivered](const QImage &) {
            delivered << QStringLiteral("3000 scans");
        });
        PictureDecoder::decodeAside(slowest, &app, [&delivered](const QImage &) {
            delivered << QStringLiteral("slowest taken");
        });
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
        app.exec();
        std::printf("delivered before the quit: %s\n", qPrintable(delivered.join(", ")));
        clock.start();
    }
    std::printf("application end ms: %lld\n", clock.elapsed());
    return 0;
}
