// The fake service as a program of its own: serves a demo folder on 127.0.0.1 for
// ./run.sh and for trying the client by hand; given an RSA key and its certificate it
// also answers the sign-in (the password given, or "vyrotv", signs any user name in);
// given a media folder, "/media/<name>" answers its file <name> (made outside the demo
// folder, so no video is kept in the repository).
// Given --flood, every path under that prefix answers "{" and then spaces without end, as
// fast as the client takes them (the memory scenario of bench/); "--flood 401:PREFIX" (or
// 407) answers so with that status, an authentication answer that never ends;
// "--flood svgz:PREFIX" answers every path there with a gzip-compressed SVG of 1.5 MB that
// inflates to 1.5 GB.
//   vyro_fakeservice --root <dir> [--media <dir>] [--port N] [--port-file F]
//                    [--rsa-key K --rsa-cert C [--account-password P]]
//                    [--flood [STATUS:|svgz:]PREFIX]...

#include "FakeDirectory.h"
#include "FakeLiveStream.h"
#include "FakeService.h"
#include "FakeSignIn.h"
#include "HostilePictures.h"
#include "MediaFixtures.h"
#include "platform/QuitSignals.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kMediaPrefix = "/media/";

// A root with "live.json" ({"segments": N, "segmentSeconds": S, "window": W}) gets the
// live stream of FakeLiveStream under /live/. Its segments are made once per build folder
// after the service has started, so the first start is not held up by ffmpeg.
void serveLiveStream(QCoreApplication &app, FakeService &service, const QString &root) {
    QFile config(QDir(root).filePath(QStringLiteral("live.json")));
    if (!config.open(QIODevice::ReadOnly))
        return;
    const QJsonObject live = QJsonDocument::fromJson(config.readAll()).object();
    const int segments = live.value(QStringLiteral("segments")).toInt(30);
    const int seconds = live.value(QStringLiteral("segmentSeconds")).toInt(2);
    const int window = live.value(QStringLiteral("window")).toInt(FakeLiveStream::kDefaultWindow);
    QTimer::singleShot(0, &app, [&service, segments, seconds, window] {
        const QString folder = MediaFixtures::liveSegments(segments, seconds);
        const FakeLiveStream stream(folder, seconds, window);
        if (folder.isEmpty() || !stream.isValid()) {
            std::fprintf(stderr, "vyro_fakeservice: no live stream (%s)\n",
                         qPrintable(MediaFixtures::lastError()));
            return;
        }
        stream.install(service, QStringLiteral("/live/"));
        std::printf("live stream on /live/%s\n", FakeLiveStream::kPlaylistName);
        std::fflush(stdout);
    });
}

} // namespace

int main(int argc, char *argv[]) {
    // Posters are drawn with fonts, which need a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vyro_fakeservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves a demo folder on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("Folder to serve."),
                                        QStringLiteral("dir"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port (0 = any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port to this file."),
                                            QStringLiteral("F"));
    const QCommandLineOption keyOption(QStringLiteral("rsa-key"),
                                       QStringLiteral("Private key of the sign-in certificate."),
                                       QStringLiteral("K"));
    const QCommandLineOption certOption(QStringLiteral("rsa-cert"),
                                        QStringLiteral("Certificate the sign-in key answer gives."),
                                        QStringLiteral("C"));
    const QCommandLineOption passwordOption(QStringLiteral("account-password"),
                                            QStringLiteral("The password that signs in."),
                                            QStringLiteral("P"), QStringLiteral("vyrotv"));
    const QCommandLineOption mediaOption(QStringLiteral("media"),
                                         QStringLiteral("Folder served below /media/."),
                                         QStringLiteral("dir"));
    const QCommandLineOption floodOption(
        QStringLiteral("flood"),
        QStringLiteral("Answer every path under this prefix without end (with STATUS, if given), "
                       "or with an SVGZ that inflates to 1.5 GB (svgz:)."),
        QStringLiteral("[STATUS:|svgz:]PREFIX"));
    parser.addOptions({rootOption, mediaOption, portOption, portFileOption, keyOption, certOption,
                       passwordOption, floodOption});
    parser.process(app);

    const QString root = parser.value(rootOption);
    if (root.isEmpty() || !QDir(root).exists()) {
        std::fprintf(stderr, "vyro_fakeservice: --root must name an existing folder\n");
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "vyro_fakeservice: --port must be a number from 0 to 65535\n");
        return 2;
    }

    FakeService service;
    service.setLogToStdout(true);
    FakeDirectory(root).install(service);
    if (parser.isSet(mediaOption)) {
        const FakeDirectory media(parser.value(mediaOption));
        if (media.root().isEmpty()) {
            std::fprintf(stderr, "vyro_fakeservice: --media must name an existing folder\n");
            return 2;
        }
        service.routePrefix(
            "GET", QString::fromLatin1(kMediaPrefix), [media](const FakeRequest &request) {
                const QString file =
                    media.resolve(request.path.mid(qsizetype(std::strlen(kMediaPrefix))));
                return file.isEmpty() ? FakeResponse::notFound() : FakeResponse::file(file);
            });
    }
    if (parser.isSet(keyOption) || parser.isSet(certOption)) {
        const TestCertificate certificate =
            RsaTestKeys::load(parser.value(keyOption), parser.value(certOption));
        if (!certificate.isValid()) {
            std::fprintf(stderr, "vyro_fakeservice: --rsa-key and --rsa-cert must name "
                                 "readable files\n");
            return 2;
        }
        FakeSignIn signIn(certificate);
        signIn.setPassword(parser.value(passwordOption));
        signIn.setAvatar(QStringLiteral("${SERVICE}/poster/120x120/f88e1b/VyroTV.png"));
        signIn.install(service);
    }
    for (const QString &flood : parser.values(floodOption)) {
        // "PREFIX" or "STATUS:PREFIX" (prefixes begin with "/").
        const qsizetype colon = flood.startsWith(QLatin1Char('/')) ? -1 : flood.indexOf(':');
        if (flood.left(colon) == QLatin1String("svgz")) {
            service.routePrefix("*", flood.mid(colon + 1),
                                FakeResponse::bytes(HostilePictures::svgzBomb(), "image/svg+xml"));
            continue;
        }
        const int status = colon > 0 ? flood.left(colon).toInt() : 200;
        FakeResponse endless = FakeResponse::json("{", status > 0 ? status : 200).endless();
        if (status == 401)
            endless.header("WWW-Authenticate", "Basic realm=\"VyroTV\"");
        else if (status == 407)
            endless.header("Proxy-Authenticate", "Basic realm=\"VyroTV\"");
        service.routePrefix("*", flood.mid(colon + 1), endless);
    }
    if (!service.start(quint16(port))) {
        std::fprintf(stderr, "vyro_fakeservice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    const QString portFile = parser.value(portFileOption);
    if (!portFile.isEmpty()) {
        QSaveFile file(portFile);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QByteArray::number(service.port()) + '\n') < 0 || !file.commit()) {
            std::fprintf(stderr, "vyro_fakeservice: cannot write %s\n", qPrintable(portFile));
            return 1;
        }
    }
    std::printf("listening on 127.0.0.1:%u\n", unsigned(service.port()));
    std::fflush(stdout);

    serveLiveStream(app, service, root);
    // SIGINT and SIGTERM end the event loop from the loop itself, not from the handler.
    QuitSignals::install([&app] { app.quit(); });
    const int code = app.exec();
    service.stop();
    if (!portFile.isEmpty())
        QFile::remove(portFile);
    return code;
}
