// Speed of the API operation road for a 100 KB answer mapped onto model objects, one trip
// per repetition and the roads interleaved at random, so a load that comes and goes falls on
// all of them alike:
// - the round trip from startOperation to the delegate against a bare QNetworkAccessManager
//   GET of the same bytes plus parsing and mapping them on the calling thread; and the same
//   GET through the client's own HTTP client, bounded as the operation's is;
// - with the answer cache on: an unchanged answer (cached answer first, then the change test)
//   and a changed one (cached answer, then the new one, saved);
// - a cached answer reaching the delegate from memory and from the cache file;
// - the road's pieces: a hop to a worker thread and back, the archive of the change test and
//   reading it back.
// Every wait sleeps in the event loop the way the client's main thread does. The summary at
// the end gives the medians, the 95th percentiles and the targets.
#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "support/FakeService.h"
#include "support/TempHome.h"

class Programme : public MacRestAutoMappingObject {
    VYRO_MODEL(Programme, MacRestAutoMappingObject)
    VYRO_NUMBER(id, setId)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(picUrl, setPicUrl)
};
VYRO_MODEL_IMPL(Programme)

class ProgrammeList : public MacJsonData {
    VYRO_MODEL(ProgrammeList, MacJsonData)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
        table->connectMany(DataKey, Programme::restObjectMapping(), DataKey);
        return table;
    }
};
VYRO_MODEL_IMPL(ProgrammeList)

namespace {

FakeService *service = nullptr;
constexpr int kTrips = 101;

// `version` changes the first programme's name, so two versions map to different objects.
QByteArray answer100k(int version = 0) {
    QByteArray items = "[";
    for (int i = 0; items.size() < 100 * 1024; ++i)
        items += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) +
                 ",\"name\":\"programme number " + QByteArray::number(i ? i : version) +
                 "\",\"picUrl\":\"http://127.0.0.1/p/" + QByteArray::number(i) + ".jpg\"}";
    items += "]";
    return "{\"err_code\":200,\"err_msg\":\"\",\"data\":" + items + "}";
}

const QByteArray &answerBytes() {
    static const QByteArray bytes = answer100k();
    return bytes;
}

class Waiter : public QObject, public JsonHttpOperationDelegate {
public:
    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &,
                               const HttpError &error) override {
        ++calls;
        failed = failed || error.isError();
    }
    int calls = 0;
    bool failed = false;
};

// Sleeps in the event loop until `done` holds, woken by the next event (BenchSupport's
// waitUntil polls every 5 ms, which would add up to that to a timed trip).
template <typename Predicate> void waitUntil(Predicate done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Deletes what the trip left for later (replies, tasks), outside the timed part.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::shared_ptr<MacJsonHttpOperation> makeOperation(QObject *delegate, const QString &path,
                                                    bool cache) {
    HttpRequest request;
    request.url = service->url(path);
    return std::make_shared<MacJsonHttpOperation>(
        delegate, request, ProgrammeList::restObjectMapping(), request.url.toString(), cache);
}

QVariant mapped(const QByteArray &bytes) {
    const MappingResult result = ProgrammeList::restObjectMapping()->mapData(bytes);
    return QVariant::fromValue(ArchivablePtr(result.object));
}

double percentile95(const std::vector<double> &v) {
    if (v.empty())
        return 0;
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[size_t(std::ceil(0.95 * double(sorted.size()))) - 1];
}

// ---- the round trips ------------------------------------------------------------------

void BM_RoundTripBareGet(benchmark::State &state) {
    static QNetworkAccessManager *manager = new QNetworkAccessManager(qApp);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QNetworkRequest request(service->url("/trip"));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply *reply = manager->get(request);
        waitUntil([reply] { return reply->isFinished(); });
        benchmark::DoNotOptimize(reply->readAll());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        reply->deleteLater();
        settle();
    }
}

// The same GET through the client's own HTTP client, bounded as the operation's road is.
void BM_RoundTripClientGet(benchmark::State &state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        HttpRequest request;
        request.url = service->url("/trip");
        request.maxBodyBytes = JsonHttpOperation::kMaxAnswerBytes;
        request.deadline = JsonHttpOperation::kAnswerDeadline;
        bool done = false;
        qsizetype bytes = 0;
        HttpClient::shared().start(request, [&](const HttpResponse &response) {
            done = true;
            bytes = response.body.size();
        });
        waitUntil([&] { return done; });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (bytes != answerBytes().size())
            state.SkipWithError("the answer did not come whole");
        settle();
    }
}

void BM_ParseAndMap(benchmark::State &state) {
    const auto table = ProgrammeList::restObjectMapping();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const MappingResult result = table->mapData(answerBytes());
        if (result.failed())
            state.SkipWithError("mapping failed");
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// Starts the operation and waits until `done` holds: the seconds that took.
template <typename Done> double startAndTime(MacJsonHttpOperation &op, Done done) {
    QElapsedTimer t;
    t.start();
    op.startOperation();
    waitUntil(done);
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_RoundTripOperation(benchmark::State &state) {
    for (auto _ : state) {
        Waiter waiter;
        auto op = makeOperation(&waiter, "/trip", false);
        state.SetIterationTime(startAndTime(*op, [&] { return waiter.calls > 0; }));
        if (waiter.failed)
            state.SkipWithError("the operation failed");
        settle();
    }
}

// Cache on, the service's answer equal to the cached one: the cached answer, then nothing;
// timed until the operation has judged the network answer.
void BM_RoundTripCachedUnchanged(benchmark::State &state) {
    const QString key = service->url("/trip").toString();
    JsonDataCache::singleton().saveData(mapped(answerBytes()), key);
    for (auto _ : state) {
        Waiter waiter;
        auto op = makeOperation(&waiter, "/trip", true);
        state.SetIterationTime(startAndTime(*op, [&] { return op->isFinished(); }));
        if (waiter.calls != 1 || waiter.failed)
            state.SkipWithError("expected the cached answer only");
        settle();
    }
}

// Cache on, a new answer every time: the cached answer, then the new one (saved).
void BM_RoundTripCachedChanged(benchmark::State &state) {
    static std::atomic<int> version{0};
    static const QList<QByteArray> versions{answer100k(1), answer100k(2)};
    service->route("GET", "/changing",
                   [](const FakeRequest &) { return FakeResponse::json(versions[++version % 2]); });
    const QString key = service->url("/changing").toString();
    JsonDataCache::singleton().saveData(mapped(versions[version % 2]), key);
    for (auto _ : state) {
        Waiter waiter;
        auto op = makeOperation(&waiter, "/changing", true);
        state.SetIterationTime(startAndTime(*op, [&] { return waiter.calls == 2; }));
        if (waiter.failed)
            state.SkipWithError("the operation failed");
        waitUntil([&] { return op->isFinished(); });
        settle();
    }
}

// A cached answer (already in the cache) to the delegate, from memory (0) or from the
// file, read and unarchived (1).
void BM_CachedAnswerReachesDelegate(benchmark::State &state) {
    service->route("GET", "/cached", FakeResponse::json(answerBytes()).delayed(50));
    const QString key = service->url("/cached").toString();
    JsonDataCache::singleton().saveData(mapped(answerBytes()), key);
    for (auto _ : state) {
        if (state.range(0))
            JsonDataCache::singleton().clearMemory();
        Waiter waiter;
        auto op = makeOperation(&waiter, "/cached", true);
        state.SetIterationTime(startAndTime(*op, [&] { return waiter.calls > 0; }));
        op->cancel();
        waitUntil([&] { return op->isFinished() || waiter.calls > 1; });
        settle();
    }
}

// ---- the road's pieces ------------------------------------------------------------------

// Main thread to a pool thread and back, as the parse and the cache read go.
void BM_WorkerHop(benchmark::State &state) {
    for (auto _ : state) {
        bool back = false;
        QElapsedTimer t;
        t.start();
        QThreadPool::globalInstance()->start([&back] {
            QMetaObject::invokeMethod(
                qApp, [&back] { back = true; }, Qt::QueuedConnection);
        });
        waitUntil([&] { return back; });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// The archive of a mapped answer, as the change test and the cache file use it.
void BM_ArchiveAnswer(benchmark::State &state) {
    const QVariant object = mapped(answerBytes());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(KeyedArchiver::archivedDataWithRootObject(object));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// The answer read back from its archive, as the cache file is.
void BM_UnarchiveAnswer(benchmark::State &state) {
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(mapped(answerBytes()));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QVariant back = KeyedArchiver::unarchiveObjectWithData(archive);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!back.value<ArchivablePtr>())
            state.SkipWithError("the archive did not read back");
    }
}

#define VYRO_TRIPS(name, ...)                                                                      \
    BENCHMARK(name)                                                                                \
    __VA_ARGS__->UseManualTime()                                                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1)                                                                            \
        ->Repetitions(kTrips)                                                                      \
        ->ComputeStatistics("p95", percentile95)                                                   \
        ->ReportAggregatesOnly(true)

VYRO_TRIPS(BM_RoundTripBareGet);
VYRO_TRIPS(BM_RoundTripClientGet);
VYRO_TRIPS(BM_ParseAndMap);
VYRO_TRIPS(BM_RoundTripOperation);
VYRO_TRIPS(BM_RoundTripCachedUnchanged);
VYRO_TRIPS(BM_RoundTripCachedChanged);
VYRO_TRIPS(BM_CachedAnswerReachesDelegate, ->Arg(0)->Arg(1));
VYRO_TRIPS(BM_WorkerHop);
VYRO_TRIPS(BM_ArchiveAnswer);
VYRO_TRIPS(BM_UnarchiveAnswer);

// Keeps the medians and 95th percentiles for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double median = 0;
        double p95 = 0;
    };
    std::map<std::string, Figures> figures;

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate)
                continue;
            const std::string &args = run.run_name.args;
            const std::string name =
                run.run_name.function_name + (args.empty() ? std::string() : "/" + args);
            if (run.aggregate_name == "median")
                figures[name].median = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "p95")
                figures[name].p95 = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print(const char *label, const std::string &name) {
        const auto it = figures.find(name);
        if (it == figures.end() || it->second.median <= 0)
            return;
        std::printf("  %-44s median %6.2f ms  p95 %6.2f ms  p95/median %.2f\n", label,
                    it->second.median, it->second.p95, it->second.p95 / it->second.median);
    }
};

} // namespace

int main(int argc, char **argv) {
    TempHome home;
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    app.setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    FakeService fake;
    if (!fake.start())
        return 1;
    service = &fake;
    fake.route("GET", "/trip", FakeResponse::json(answerBytes()));

    // Interleaved by default; a flag on the command line wins.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nanswer %.0f KB, %d trips each, load average %.2f %.2f %.2f\n",
                answerBytes().size() / 1024.0, kTrips, load[0], load[1], load[2]);
    reporter.print("bare QNetworkAccessManager GET", "BM_RoundTripBareGet");
    reporter.print("the same GET through the client's HttpClient", "BM_RoundTripClientGet");
    reporter.print("parse and map the same bytes", "BM_ParseAndMap");
    reporter.print("operation round trip (cache off)", "BM_RoundTripOperation");
    reporter.print("operation, cache on, answer unchanged", "BM_RoundTripCachedUnchanged");
    reporter.print("operation, cache on, answer changed", "BM_RoundTripCachedChanged");
    reporter.print("cached answer from memory", "BM_CachedAnswerReachesDelegate/0");
    reporter.print("cached answer from the cache file", "BM_CachedAnswerReachesDelegate/1");
    reporter.print("hop to a worker thread and back", "BM_WorkerHop");
    reporter.print("archive of the mapped answer", "BM_ArchiveAnswer");
    reporter.print("the answer read back from its archive", "BM_UnarchiveAnswer");
    const auto &f = reporter.figures;
    const auto trip = f.find("BM_RoundTripOperation");
    const auto get = f.find("BM_RoundTripBareGet");
    const auto map = f.find("BM_ParseAndMap");
    if (trip != f.end() && get != f.end() && map != f.end()) {
        const double limit = get->second.median + map->second.median + 1.0;
        const double spread = trip->second.p95 / trip->second.median;
        std::printf("target: round trip median %.2f ms <= bare GET + parse and map + 1 ms = "
                    "%.2f ms: %s; p95 %.2f ms <= 1.5 x median: %s (%.2f)\n",
                    trip->second.median, limit, trip->second.median <= limit ? "met" : "missed",
                    trip->second.p95, spread <= 1.5 ? "met" : "missed", spread);
    }
    benchmark::Shutdown();
    return 0;
}
