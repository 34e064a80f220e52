// Every endpoint the client calls, each answering with one fault at a time (404, 500, a body
// not in its format, JSON of the wrong types, a truncated body, a hang past the time-out, a
// reset connection, an authentication answer that never ends; for pictures, an SVG that
// inflates from 1.5 MB to 1.5 GB) while the screen that calls it is open. What the screens do
// about each fault is tested with the screens; here every row checks what must hold whatever
// the fault: the client neither crashes nor trips a sanitizer, its resident memory stays
// within a bound above a fault-free run's, its window still takes input and it quits
// cleanly, and the stores it had are still there, unchanged or readable.
//
// Each row runs the real client (built with its test hooks) in a home of its own, seeded by
// one fault-free run, against a fake service of its own serving the demo catalogue and its
// live stream; several rows run at once. Time-outs are scaled down through the hooks, so a
// hang takes seconds.
#include "account/VyroTVMyFavorites.h"
#include "account/VyroTVPlayRecords.h"
#include "player/VyroTVWatchedStartTimes.h"
#include "player/VyroTVWathedSerieEpsions.h"
#include "search/VyroTVSearchRecords.h"

#include "ClientBundle.h"
#include "HookedClient.h"

#include "support/FakeDirectory.h"
#include "support/FakeLiveStream.h"
#include "support/FakeService.h"
#include "support/HostilePictures.h"
#include "support/MediaFixtures.h"
#include "support/PrivateNetwork.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Requests that hang time out 20 times sooner: the API's 30 s in 1.5 s, the installer's
// 120 s in 6 s.
constexpr double kTimeoutScale = 0.05;
constexpr int kSettleMs = 1000;
constexpr int kStartupMs = 2000;
constexpr int kHangSettleMs = 4000;
constexpr int kInstallerHangSettleMs = 7000;
// The live log is first sent once a channel plays, so its rows give the player's loading
// time-out (60 s) 12 s rather than 3 s, enough for a live stream while other clients run; a
// hanging log request then times out after 6 s.
constexpr double kLiveTimeoutScale = 0.2;
constexpr int kLiveHangSettleMs = 8000;

// What a row's client may hold above the fault-free run's peak before the row fails (and
// the client is stopped at once): a flood that piles up passes it within seconds.
constexpr qint64 kMemoryHeadroomBytes = qint64(200) << 20;

enum class Fault {
    None,
    NotFound,
    ServerError,
    NotItsFormat,
    WrongTypes,
    Truncated,
    Hang,
    Reset,
    Endless401,
    Endless407,
    PictureBomb
};

// Every value below the envelope takes another type: strings become numbers, numbers and
// flags become text, so the answer still passes the envelope check and reaches the mapping.
QJsonValue retyped(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return 7;
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return QStringLiteral("x");
    case QJsonValue::Array: {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(retyped(v));
        // An array among scalars, too.
        out.append(QJsonObject{{"k", QJsonArray{1}}});
        return out;
    }
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), retyped(it.value()));
        return out;
    }
    default:
        return QJsonArray{};
    }
}

QByteArray bodyOf(const FakeResponse &response) {
    if (response.filePath.isEmpty())
        return response.body;
    QFile file(response.filePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `normal` as it answers with `fault`.
FakeResponse faulty(Fault fault, const FakeResponse &normal) {
    switch (fault) {
    case Fault::None:
        return normal;
    case Fault::NotFound:
        return FakeResponse::notFound();
    case Fault::ServerError:
        return FakeResponse::text("Internal Server Error", 500);
    case Fault::NotItsFormat: {
        FakeResponse r = FakeResponse::bytes("<html><body>Bad Gateway</body></html>\x01\xff",
                                             normal.headerValue("Content-Type"));
        r.ranges = false;
        return r;
    }
    case Fault::WrongTypes: {
        QJsonObject envelope = QJsonDocument::fromJson(bodyOf(normal)).object();
        for (auto it = envelope.begin(); it != envelope.end(); ++it)
            if (it.key() != QLatin1String("err_code") && it.key() != QLatin1String("status"))
                it.value() = retyped(it.value());
        return FakeResponse::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    }
    case Fault::Truncated: {
        const QByteArray body = bodyOf(normal);
        FakeResponse r = FakeResponse::bytes(body, normal.headerValue("Content-Type"));
        r.ranges = false;
        return r.truncateAfter(body.size() / 2);
    }
    case Fault::Hang:
        return FakeResponse::hanging();
    case Fault::Reset:
        return FakeResponse::resetting();
    case Fault::Endless401:
        return FakeResponse::text("{", 401)
            .header("WWW-Authenticate", "Basic realm=\"VyroTV\"")
            .endless();
    case Fault::Endless407:
        return FakeResponse::text("{", 407)
            .header("Proxy-Authenticate", "Basic realm=\"VyroTV\"")
            .endless();
    case Fault::PictureBomb:
        return FakeResponse::bytes(HostilePictures::svgzBomb(), "image/svg+xml");
    }
    return normal;
}

// One step of a row: an action, then a condition to wait for, within a time.
struct Step {
    QString what;
    std::function<void()> action;
    std::function<bool()> done;
    int timeoutMs = 30000;
};

// Where a row's fault applies and how its screen is opened.
struct Endpoint {
    QString name;
    QString path; // the faulted path, or a prefix ending in "/"
    bool json;
    bool node; // answered by the CDN node on port 80
    int hangSettleMs;
    double timeoutScale;

    Endpoint(QString n, QString p, bool j = true, bool onNode = false, int hangMs = kHangSettleMs,
             double scale = kTimeoutScale)
        : name(std::move(n)), path(std::move(p)), json(j), node(onNode), hangSettleMs(hangMs),
          timeoutScale(scale) {}
};

bool anyRoad(const Endpoint &) {
    return true;
}
// A picture, a clip or an installer has no types.
bool typedRoads(const Endpoint &endpoint) {
    return endpoint.json;
}
// The roads of the client's own HTTP client: the player fetches the media itself.
bool clientRoads(const Endpoint &endpoint) {
    return endpoint.path != QLatin1String("/media/clip.mp4");
}

// Only pictures are decoded as pictures.
bool pictureRoad(const Endpoint &endpoint) {
    return endpoint.path == QLatin1String("/poster/");
}

// One kind of fault: where it applies, and how long a row waits after the faulted request.
struct FaultKind {
    Fault fault;
    QString name;
    bool (*appliesTo)(const Endpoint &);
    int settleMs = 0; // 0: the usual wait (kSettleMs, or the endpoint's own after a hang)
    // The time-outs at their real length: an answer that floods has that long to pile up.
    bool realTimeouts = false;
};

const QList<FaultKind> kFaults = {
    {Fault::NotFound, "404", anyRoad},
    {Fault::ServerError, "500", anyRoad},
    {Fault::NotItsFormat, "garbage", anyRoad},
    {Fault::WrongTypes, "wrong types", typedRoads},
    {Fault::Truncated, "truncated", anyRoad},
    {Fault::Hang, "hang", anyRoad},
    {Fault::Reset, "reset", anyRoad},
    {Fault::Endless401, "endless 401", clientRoads, 6000, true},
    {Fault::Endless407, "endless 407", clientRoads, 6000, true},
    {Fault::PictureBomb, "SVGZ bomb", pictureRoad},
};

const FaultKind &kindOf(Fault fault) {
    for (const FaultKind &kind : kFaults)
        if (kind.fault == fault)
            return kind;
    static const FaultKind none{Fault::None, "none", anyRoad};
    return none;
}

// The peak resident memory (VmHWM) of a running process in bytes; 0 once it is gone.
qint64 peakResidentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

QString matrixDemoRoot() {
    return qEnvironmentVariable("VYRO_SOURCE_DIR") + QStringLiteral("/demo");
}

// The store files of a home: the archived stores and the settings.
QMap<QString, QByteArray> storeFiles(const QString &home) {
    QMap<QString, QByteArray> files;
    QDirIterator it(home, {"*.db", "*.ini"}, QDir::Files | QDir::Hidden | QDir::AllDirs,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!it.fileInfo().isDir() && file.open(QIODevice::ReadOnly))
            files.insert(QDir(home).relativeFilePath(path), file.readAll());
    }
    return files;
}

// The entries a store file holds as the client reads it; -1 for a file that is no store.
int storeEntries(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    if (name == VyroTVPlayRecords::FileName)
        return VyroTVPlayRecords(path).count();
    if (name == VyroTVWatchedStartTimes::FileName)
        return VyroTVWatchedStartTimes(path).count();
    if (name == VyroTVSearchRecords::FileName)
        return int(VyroTVSearchRecords(path).getSearchRecords().size());
    if (name == VyroTVMyFavorites::FileName)
        return VyroTVMyFavorites(path).count();
    if (name == VyroTVWathedSerieEpsions::FileName)
        return VyroTVWathedSerieEpsions(path).count();
    if (name.endsWith(QLatin1String(".ini"))) {
        QSettings settings(path, QSettings::IniFormat);
        return settings.status() == QSettings::NoError ? int(settings.allKeys().size()) : 0;
    }
    return -1;
}

// Empty when every store of `before` is still there, unchanged or a newer store the client
// reads with entries in it.
QString storeProblem(const QString &home, const QMap<QString, QByteArray> &before) {
    const QMap<QString, QByteArray> after = storeFiles(home);
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            return it.key() + " is gone";
        if (after.value(it.key()) == it.value())
            continue;
        if (storeEntries(home + '/' + it.key()) == 0)
            return it.key() + " was rewritten and reads as empty";
    }
    return {};
}

// Where the error output of failed rows is kept.
QString failureLogFolder() {
    return QDir(ProcessRunner::binaryDir()).absoluteFilePath(QStringLiteral("faultmatrix"));
}

void copyTree(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

} // namespace

// One client run against a service of its own: the demo catalogue, a VOD answer, a CDN
// dispatcher and a clip, with one endpoint answering with one fault.
class Run {
public:
    Run(const QString &name, const Endpoint &endpoint, Fault fault, const QString &clip,
        std::shared_ptr<const FakeLiveStream> live)
        : m_name(name), m_endpoint(endpoint), m_fault(fault), m_clip(clip), m_live(std::move(live)),
          m_directory(matrixDemoRoot()), m_uuid(QString::number(qHash(name), 16)) {}

    QString name() const { return m_name; }
    QString failure() const { return m_failure; }
    QString uuid() const { return m_uuid; }
    const Endpoint &endpoint() const { return m_endpoint; }
    Fault fault() const { return m_fault; }
    FakeService &service() { return m_service; }
    QString homePath() const { return m_home.path(); }
    bool finished() const { return m_finished; }
    QByteArray errors() { return m_client.errors(); }
    qint64 peakBytes() const { return m_peakBytes; }
    // Past `bytes` of resident memory the row fails and its client is stopped; 0: no bound.
    void setMemoryBound(qint64 bytes) { m_memoryBound = bytes; }

    // The answer as the fault-free service gives it.
    FakeResponse normalAnswer(const FakeRequest &request) const {
        const QString base = m_service.baseUrl().toString();
        if (request.path == QLatin1String("/v2/video/getSource")) {
            const int id = request.queryItem("vid").toInt();
            const QJsonObject data{
                {"videoId", QString::number(id)},
                {"videoName", QStringLiteral("片名%1").arg(id)},
                {"nextVideoId", id < 3 ? QString::number(id + 1) : QString()},
                {"videoSources",
                 QJsonArray{QJsonObject{{"definition", 1},
                                        {"name", "标清"},
                                        {"url", QStringLiteral("/vod?id=%1").arg(id)}},
                            QJsonObject{{"definition", 2},
                                        {"name", "高清"},
                                        {"url", QStringLiteral("/hd?id=%1").arg(id)}}}},
                {"videoDomains", QJsonArray{base + "/dispatch"}}};
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"err_code", 200}, {"err_msg", "ok"}, {"data", data}})
                    .toJson(QJsonDocument::Compact));
        }
        if (request.path.startsWith(QLatin1String("/dispatch/"))) {
            // Video 3 streams from another CDN, reported to the CDN statistics; the others
            // from a node of ours, reported to the node (port 80 of the stream's host).
            const bool otherCDN = request.queryItem("id") == QLatin1String("3");
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"},
                                          {"isothercdn", otherCDN},
                                          {"info", base + "/media/clip.mp4?uuid=" + m_uuid}})
                    .toJson(QJsonDocument::Compact));
        }
        if (request.path == QLatin1String("/media/clip.mp4"))
            return FakeResponse::file(m_clip, "video/mp4");
        if (request.path.startsWith(QLatin1String("/cdnstat/")))
            return FakeResponse::json(R"({"status":"OK"})");
        return m_directory.answer(request);
    }

    bool appliesTo(const QString &path) const {
        return m_endpoint.path.endsWith('/') ? path.startsWith(m_endpoint.path)
                                             : path == m_endpoint.path;
    }

    FakeResponse answer(const FakeRequest &request) const {
        const FakeResponse normal = normalAnswer(request);
        return appliesTo(request.path) ? faulty(m_fault, normal) : normal;
    }

    bool start(const QString &seedHome, const QStringList &forgetKeys) {
        if (!m_service.start())
            return fail("the fake service does not start");
        m_service.routePrefix("*", "/", [this](const FakeRequest &r) { return answer(r); });
        // The demo's live cameras dispatch to this stream.
        if (m_live)
            m_live->install(m_service, QStringLiteral("/live/"));
        if (!seedHome.isEmpty())
            copyTree(seedHome, m_home.path());
        const QString ini = m_home.path() + "/.config/VyroTV/VyroTV.ini";
        if (!forgetKeys.isEmpty()) {
            QSettings settings(ini, QSettings::IniFormat);
            for (const QString &key : forgetKeys)
                settings.remove(key);
        }
        m_stores = storeFiles(m_home.path());

        const QString bundle = m_bundle.path();
        if (!ClientBundle::write(bundle, m_service.baseUrl().toString()))
            return fail("the bundle cannot be written");

        QProcessEnvironment env = HookedClient::environment(m_home.path(), bundle);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VYROTV_TIMEOUT_SCALE", kindOf(m_fault).realTimeouts
                                               ? QStringLiteral("1")
                                               : QString::number(m_endpoint.timeoutScale));
        // Sound and pictures go nowhere: the player opens no output at all.
        env.insert("PULSE_SERVER", "unix:/nonexistent");
        env.insert("VYROTV_TEST_HEADLESS_PLAYER", "1");
        if (!m_client.launch(env))
            return fail("the client does not start");
        return true;
    }

    void send(const QString &command) { m_client.send(command); }
    bool answered(const QString &command, const QString &result = QStringLiteral("ok")) {
        return m_client.output().contains(
            QStringLiteral("hook: %1 %2\n").arg(command, result).toUtf8());
    }

    // Sends `command` until the client answers it "ok" (a window or button that has yet to
    // appear is looked for again).
    Step command(const QString &command, int timeoutMs = 30000) {
        return {command,
                [this, command] {
                    send(command);
                    m_retryClock.start();
                },
                [this, command] {
                    if (answered(command))
                        return true;
                    for (const char *notYet : {"not-found", "no-window"}) {
                        const QByteArray line = "hook: " + command.toUtf8() + ' ' + notYet + '\n';
                        if (m_client.output().contains(line) && m_retryClock.elapsed() > 300) {
                            m_client.output().replace(line, "");
                            send(command);
                            m_retryClock.start();
                        }
                    }
                    return false;
                },
                timeoutMs};
    }

    Step requested(const QString &path, int count = 1, FakeService *service = nullptr) {
        FakeService *s = service ? service : &m_service;
        return {"a request to " + path,
                {},
                [this, s, path, count] {
                    int n = 0;
                    for (const FakeRequest &r : s->requests())
                        if ((path.endsWith('/') ? r.path.startsWith(path) : r.path == path) &&
                            (s == &m_service || r.queryItem("uuid") == m_uuid))
                            ++n;
                    return n >= count;
                },
                30000};
    }

    Step wait(int ms) {
        return {QStringLiteral("%1 ms").arg(ms), [this] { m_settle.start(); },
                [this, ms] { return m_settle.elapsed() >= ms; }, ms + 5000};
    }

    Step ping() {
        const QString id = QStringLiteral("ping %1").arg(++m_pings);
        return command(id, 20000);
    }

    Step quit() {
        return {"quit", [this] { send("quit"); },
                [this] { return m_client.state() == QProcess::NotRunning; }, 60000};
    }

    void setSteps(QList<Step> steps) { m_steps = std::move(steps); }

    // Moves the row on as far as it can go now; true once it has ended.
    bool advance() {
        if (m_finished)
            return true;
        if (m_client.state() == QProcess::Running) {
            m_peakBytes = qMax(m_peakBytes, peakResidentBytes(m_client.processId()));
            if (m_memoryBound > 0 && m_peakBytes > m_memoryBound) {
                conclude(QStringLiteral("resident memory passed %1 MB (bound %2 MB)")
                             .arg(m_peakBytes >> 20)
                             .arg(m_memoryBound >> 20));
                return true;
            }
        }
        while (m_index < m_steps.size()) {
            Step &step = m_steps[m_index];
            if (!m_stepStarted) {
                m_stepStarted = true;
                m_deadline = QDeadlineTimer(step.timeoutMs);
                if (step.action)
                    step.action();
            }
            if (m_client.state() == QProcess::NotRunning && step.what != QLatin1String("quit")) {
                conclude(QStringLiteral("the client ended during \"%1\"").arg(step.what));
                return true;
            }
            if (!step.done()) {
                if (m_deadline.hasExpired()) {
                    conclude(QStringLiteral("timed out: %1").arg(step.what));
                    return true;
                }
                return false;
            }
            ++m_index;
            m_stepStarted = false;
        }
        conclude({});
        return true;
    }

private:
    bool fail(const QString &why) {
        m_failure = why;
        m_finished = true;
        return false;
    }

    void conclude(QString problem) {
        m_finished = true;
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(5000);
        }
        static const QRegularExpression sanitizer(
            QStringLiteral("ERROR: (Address|Leak)Sanitizer|runtime error:"));
        if (problem.isEmpty() && m_client.exitStatus() != QProcess::NormalExit)
            problem = QStringLiteral("the client crashed");
        else if (problem.isEmpty() && m_client.exitCode() != 0)
            problem = QStringLiteral("the client exited with %1").arg(m_client.exitCode());
        if (problem.isEmpty() && sanitizer.match(QString::fromUtf8(m_client.errors())).hasMatch())
            problem = QStringLiteral("a sanitizer report");
        if (problem.isEmpty())
            problem = storeProblem(m_home.path(), m_stores);
        m_failure = problem;
        // What reached the service goes with a failed row's error output, to tell a
        // request never sent from one the row looked for in vain.
        if (!problem.isEmpty()) {
            m_client.errors() += "\n--- requests to the service (ms since it started) ---\n";
            for (const FakeRequest &r : m_service.requests())
                m_client.errors() +=
                    QByteArray::number(r.receivedMs) + ' ' + r.requestLine.left(200) + '\n';
        }
        m_service.stop();
    }

    QString m_name;
    Endpoint m_endpoint;
    Fault m_fault;
    QString m_clip;
    std::shared_ptr<const FakeLiveStream> m_live;
    FakeDirectory m_directory;
    QString m_uuid; // names the row in the stream URL, so the shared node can tell rows apart
    FakeService m_service;
    QTemporaryDir m_home;
    QTemporaryDir m_bundle;
    HookedClient m_client;
    QMap<QString, QByteArray> m_stores;
    QList<Step> m_steps;
    qsizetype m_index = 0;
    bool m_stepStarted = false;
    QDeadlineTimer m_deadline;
    QElapsedTimer m_retryClock, m_settle;
    int m_pings = 0;
    bool m_finished = false;
    QString m_failure;
    qint64 m_peakBytes = 0;
    qint64 m_memoryBound = 0;
};

class TestFaultMatrix : public QObject {
    Q_OBJECT

    QString m_clip;
    std::shared_ptr<const FakeLiveStream> m_live; // the demo's live cameras
    QTemporaryDir m_seed;
    // The CDN node the node reports reach: port 80 of the stream's host, inside a network
    // of the test's own; the row is found by the stream's "uuid".
    std::unique_ptr<FakeService> m_node;
    QHash<QString, Run *> m_nodeRuns; // read by the node's thread while rows run
    QString m_noNode;
    qint64 m_memoryBound = 0; // the fault-free run's peak and the headroom

    // The endpoints with the screen that calls each.
    static QList<Endpoint> endpoints() {
        return {
            {"template page", "/v1/channel/getMinorDetail"},
            {"channel bar", "/v1/channel/getMinorList"},
            {"hot words", "/v1/search/getHotWords"},
            {"update check", "/v1/detect/update"},
            {"catalogue", "/v1/channel/getLibraryList"},
            {"catalogue filters", "/v1/channel/getLibraryCategories"},
            {"search result", "/v1/search/getResult"},
            {"help messages", "/v1/helper/feedback"},
            {"VOD source", "/v2/video/getSource"},
            {"live source", "/v2/live/getSource"},
            {"live log", "/livelog/", true, false, kLiveHangSettleMs, kLiveTimeoutScale},
            {"pictures", "/poster/", false},
            {"GUID", "/pcc/distribute.do"},
            {"statistics", "/stat/"},
            {"CDN dispatch", "/dispatch/"},
            {"CDN statistics", "/cdnstat/"},
            {"CDN node reports", "/offline.do", true, true},
            {"installer", "/installer/", false, false, kInstallerHangSettleMs},
            {"media", "/media/clip.mp4", false},
        };
    }

    // What opens the screen that calls the endpoint, up to its first request.
    QList<Step> open(Run &run) {
        const QString name = run.endpoint().name;
        const QString path = run.endpoint().path;
        // The home page's first requests have gone out and the start-up has settled.
        QList<Step> steps{run.ping(), run.requested("/v1/channel/getMinorList"),
                          run.wait(kStartupMs)};
        if (name == "catalogue" || name == "catalogue filters")
            steps << run.command("library 3");
        else if (name == "search result")
            steps << run.command(QStringLiteral("search 片名"));
        else if (name == "help messages")
            steps << run.command(QStringLiteral("trigger 帮助与反馈"));
        else if (name == "VOD source" || name == "CDN dispatch" || name == "media")
            steps << run.command("play 1");
        else if (name == "live source" || name == "live log")
            steps << run.command("live 501 1");
        else if (name == "CDN statistics")
            steps << run.command("play 3");
        else if (name == "CDN node reports")
            // The node hears of the first video when the second one takes its place.
            steps << run.command("play 1") << run.requested("/media/clip.mp4") << run.wait(1000)
                  << run.command("play 2");
        else if (name == "installer")
            steps << run.requested("/v1/detect/update")
                  << run.command(QStringLiteral("trigger 检查更新…"))
                  << run.requested("/v1/detect/update", 2)
                  << run.command(QStringLiteral("click 立即升级"));
        steps << run.requested(path, 1, run.endpoint().node ? m_node.get() : nullptr);
        return steps;
    }

    // Runs the rows, `jobs` at a time; the failures by row.
    QStringList runAll(const QList<std::shared_ptr<Run>> &runs, int jobs) {
        QStringList failures;
        QList<std::shared_ptr<Run>> waiting = runs, active;
        while (!waiting.isEmpty() || !active.isEmpty()) {
            while (active.size() < jobs && !waiting.isEmpty()) {
                std::shared_ptr<Run> run = waiting.takeFirst();
                const bool guid = run->endpoint().path == "/pcc/distribute.do";
                // Without a stored GUID the client asks the GUID service for one.
                if (run->start(m_seed.path(),
                               guid ? QStringList{"vyrotv.mac.guid"} : QStringList{})) {
                    QList<Step> steps = open(*run);
                    const bool hang = run->fault() == Fault::Hang;
                    const int settle = kindOf(run->fault()).settleMs;
                    run->setMemoryBound(m_memoryBound);
                    steps << run->wait(settle > 0 ? settle
                                       : hang     ? run->endpoint().hangSettleMs
                                                  : kSettleMs)
                          << run->ping() << run->quit();
                    run->setSteps(steps);
                    active << run;
                } else {
                    failures << run->name() + ": " + run->failure();
                }
            }
            QTest::qWait(50);
            for (qsizetype i = active.size() - 1; i >= 0; --i) {
                if (!active[i]->advance())
                    continue;
                if (!active[i]->failure().isEmpty()) {
                    // The client's whole error output goes beside the build, one file a row.
                    const QString log =
                        failureLogFolder() + '/' +
                        QString(active[i]->name()).replace(QRegularExpression("\\W+"), "-") +
                        ".log";
                    QDir().mkpath(QFileInfo(log).path());
                    ClientBundle::writeFile(log, active[i]->errors());
                    failures << active[i]->name() + ": " + active[i]->failure() + " (" + log + ")";
                } else {
                    qInfo().noquote() << active[i]->name() << "held, peak"
                                      << (active[i]->peakBytes() >> 20) << "MB";
                }
                active.removeAt(i);
            }
        }
        return failures;
    }

private slots:
    void initTestCase() {
        VYRO_SKIP_WITHOUT_TEST_HOOKS();
        QDir(failureLogFolder()).removeRecursively();
        // Before any thread of the test starts, so the clients and services share the network.
        if (!PrivateNetwork::enter(&m_noNode))
            m_noNode = "no network of our own for a CDN node on port 80 (" + m_noNode + ")";
        m_clip = MediaFixtures::clip(6.0);
        QVERIFY2(!m_clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        const QString segments = MediaFixtures::liveSegments(6, 1);
        QVERIFY2(!segments.isEmpty(), qPrintable(MediaFixtures::lastError()));
        m_live = std::make_shared<const FakeLiveStream>(segments, 1);
        // Made once before any row: made by the first picture request, it would keep that
        // row's pictures back for seconds, past the row's end.
        QVERIFY(!HostilePictures::svgzBomb().isEmpty());
        if (m_noNode.isEmpty()) {
            m_node = std::make_unique<FakeService>();
            if (!m_node->start(80)) {
                m_noNode = "port 80 is taken";
                m_node.reset();
            } else {
                m_node->routePrefix("*", "/", [this](const FakeRequest &request) {
                    const Run *run = m_nodeRuns.value(request.queryItem("uuid"));
                    const FakeResponse normal = FakeResponse::text("OK");
                    return run && run->endpoint().node ? faulty(run->fault(), normal) : normal;
                });
            }
        }

        // The seed: a fault-free run plays a video and searches, leaving the stores a
        // user's home has.
        Endpoint none{"seed", "/none"};
        Run seed("seed", none, Fault::None, m_clip, m_live);
        QVERIFY2(seed.start({}, {}), qPrintable(seed.failure()));
        seed.setSteps({seed.ping(), seed.command(QStringLiteral("search 片名")),
                       seed.requested("/v1/search/getResult"), seed.command("play 1"),
                       seed.requested("/media/clip.mp4"), seed.wait(3000), seed.command("home"),
                       seed.wait(1000), seed.ping(), seed.quit()});
        QVERIFY(QTest::qWaitFor([&] { return seed.advance(); }, 120000));
        QVERIFY2(seed.failure().isEmpty(),
                 qPrintable(seed.failure() + '\n' + QString::fromUtf8(seed.errors())));
        QVERIFY(seed.peakBytes() > 0);
        m_memoryBound = seed.peakBytes() + kMemoryHeadroomBytes;
        qInfo() << "fault-free peak:" << (seed.peakBytes() >> 20)
                << "MB, bound:" << (m_memoryBound >> 20) << "MB";
        copyTree(seed.homePath(), m_seed.path());
        const QStringList stores = storeFiles(m_seed.path()).keys();
        qInfo() << "seed stores:" << stores;
        QVERIFY(!stores.isEmpty());
    }

    void everyEndpointSurvivesEveryFault() {
        QList<std::shared_ptr<Run>> runs;
        QStringList skipped;
        // VYRO_FAULT_ROWS picks rows by a pattern, to run one again by hand.
        const QRegularExpression only(qEnvironmentVariable("VYRO_FAULT_ROWS"));
        for (const Endpoint &endpoint : endpoints()) {
            const QString skip = endpoint.node && !m_node ? m_noNode : QString();
            for (const FaultKind &kind : kFaults) {
                if (!kind.appliesTo(endpoint))
                    continue;
                const Fault fault = kind.fault;
                const QString name = endpoint.name + " / " + kind.name;
                if (!only.match(name).hasMatch())
                    continue;
                if (!skip.isEmpty()) {
                    skipped << name + ": " + skip;
                    continue;
                }
                auto run = std::make_shared<Run>(name, endpoint, fault, m_clip, m_live);
                runs << run;
            }
        }
        for (const auto &run : runs)
            m_nodeRuns.insert(run->uuid(), run.get());
        for (const QString &s : skipped)
            qInfo().noquote() << "not run:" << s;

        // Clients at once; each is mostly waiting on its service or its time-outs.
        const int jobs = qEnvironmentVariableIsSet("VYRO_FAULT_JOBS")
                             ? qBound(1, qEnvironmentVariableIntValue("VYRO_FAULT_JOBS"), 8)
                             : 4;
        QElapsedTimer clock;
        clock.start();
        const QStringList failures = runAll(runs, jobs);
        qInfo() << runs.size() << "rows in" << clock.elapsed() / 1000 << "s";
        const auto highest = std::max_element(runs.begin(), runs.end(), [](auto &a, auto &b) {
            return a->peakBytes() < b->peakBytes();
        });
        if (highest != runs.end())
            qInfo().noquote() << "highest peak:" << ((*highest)->peakBytes() >> 20) << "MB,"
                              << (*highest)->name();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }
};

// Posters are drawn with fonts, which need a GUI application.
VYRO_TEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
