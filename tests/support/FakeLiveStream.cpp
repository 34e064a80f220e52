/*
 * Serves numbered segment files as an endless live playlist. The constructor loads the files once,
 * playlistAt works out the window from the elapsed time alone, with no stored position, and
 * install ties both to a clock and to routes that share the loaded segments.
 */
#include "FakeLiveStream.h"

#include <QDir>
#include <QFile>

// The lower limit of 1 keeps the division in playlistAt away from zero. Files are read from
// seg0.ts upwards until one cannot be opened, so a gap hides the later ones.
FakeLiveStream::FakeLiveStream(const QString &segmentFolder, int segmentSeconds, int window)
    : m_segmentSeconds(qMax(segmentSeconds, 1)), m_window(qMax(window, 1)) {
    auto segments = std::make_shared<QList<QByteArray>>();
    for (int k = 0;; ++k) {
        QFile file(QDir(segmentFolder).filePath(QStringLiteral("seg%1.ts").arg(k)));
        if (!file.open(QIODevice::ReadOnly))
            break;
        segments->append(file.readAll());
    }
    m_segments = std::move(segments);
}

QByteArray FakeLiveStream::playlistAt(qint64 elapsedMs) const {
    const qint64 count = m_segments->size();
    // With 3 segments of 2 seconds and a window of 3, 9000 ms gives first 4 and discontinuity
    // sequence 1, and lists seg4, seg5 and seg6 with a tag before seg6.
    const qint64 first = qMax<qint64>(elapsedMs, 0) / (m_segmentSeconds * 1000);
    QByteArray text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(m_segmentSeconds) +
        "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) +
        "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(count > 0 ? first / count : 0) +
        '\n';
    // A round that begins exactly at first gets no tag, as the discontinuity sequence already
    // counts it.
    for (qint64 k = first; k < first + m_window && count > 0; ++k) {
        // The segments start again from the first: their timestamps jump back.
        if (k > first && k % count == 0)
            text += "#EXT-X-DISCONTINUITY\n";
        text += "#EXTINF:" + QByteArray::number(m_segmentSeconds) + ".000,\nseg" +
                QByteArray::number(k) + ".ts\n";
    }
    return text;
}

void FakeLiveStream::install(FakeService &service, const QString &prefix) const {
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const FakeLiveStream stream = *this;
    service.route("GET", prefix + QLatin1String(kPlaylistName),
                  [stream, started](const FakeRequest &) {
                      return FakeResponse::bytes(stream.playlistAt(started->elapsed()),
                                                 "application/vnd.apple.mpegurl");
                  });
    service.routePrefix(
        "GET", prefix + QLatin1String("seg"), [stream, prefix](const FakeRequest &request) {
            // "seg<N>.ts"
            QString name = request.path.mid(prefix.size() + 3);
            bool ok = name.endsWith(QLatin1String(".ts"));
            name.chop(3);
            const qint64 index = ok ? name.toLongLong(&ok) : -1;
            if (!ok || index < 0 || stream.m_segments->isEmpty())
                return FakeResponse::notFound();
            // With 3 segments, seg7.ts is file 1. The index need not lie in the current window.
            return FakeResponse::bytes(stream.m_segments->at(index % stream.m_segments->size()),
                                       "video/mp2t");
        });
}
