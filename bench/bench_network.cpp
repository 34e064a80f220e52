// Speed of the API operation road: a 100 KB answer already in the answer cache reaching
// its delegate after startOperation, and a round trip to the fake service on loopback
// against a bare QNetworkAccessManager GET of the same bytes.
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {

FakeService *service = nullptr;

QByteArray answer100k() {
    QByteArray items = "[";
    for (int i = 0; items.size() < 100 * 1024; ++i)
        items += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) +
                 ",\"name\":\"programme number " + QByteArray::number(i) +
                 "\",\"picUrl\":\"http://127.0.0.1/p/" + QByteArray::number(i) + ".jpg\"}";
    items += "]";
    return "{\"err_code\":200,\"err_msg\":\"\",\"data\":" + items + "}";
}

class Waiter : public QObject, public JsonHttpOperationDelegate {
public:
    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &, const HttpError &) override {
        ++calls;
    }
    int calls = 0;
};

std::shared_ptr<MacJsonHttpOperation> makeOperation(QObject *delegate, const QString &path,
                                                    bool cache) {
    HttpRequest request;
    request.url = service->url(path);
    return std::make_shared<MacJsonHttpOperation>(
        delegate, request, MacJsonData::restObjectMapping(), request.url.toString(), cache);
}

void BM_CachedAnswerReachesDelegate(benchmark::State &state) {
    const QByteArray body = answer100k();
    service->route("GET", "/cached", FakeResponse::json(body).delayed(50));
    const QString key = service->url("/cached").toString();
    const MappingResult mapped =
        MacJsonData::restObjectMapping()->_processObject(QJsonDocument::fromJson(body).object());
    JsonDataCache::singleton().saveData(QVariant::fromValue(ArchivablePtr(mapped.object)), key);
    for (auto _ : state) {
        // A cold memory level: the file is read and unarchived every time.
        if (state.range(0))
            JsonDataCache::singleton().clearMemory();
        Waiter waiter;
        auto op = makeOperation(&waiter, "/cached", true);
        QElapsedTimer t;
        t.start();
        op->startOperation();
        while (waiter.calls == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        op->cancel();
        while (!op->isFinished() && waiter.calls < 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}
BENCHMARK(BM_CachedAnswerReachesDelegate)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RoundTripOperation(benchmark::State &state) {
    service->route("GET", "/trip", FakeResponse::json(answer100k()));
    for (auto _ : state) {
        Waiter waiter;
        auto op = makeOperation(&waiter, "/trip", false);
        QElapsedTimer t;
        t.start();
        op->startOperation();
        while (waiter.calls == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_RoundTripOperation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RoundTripBareGet(benchmark::State &state) {
    service->route("GET", "/trip", FakeResponse::json(answer100k()));
    QNetworkAccessManager manager;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QNetworkRequest request(service->url("/trip"));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply *reply = manager.get(request);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        benchmark::DoNotOptimize(reply->readAll());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        reply->deleteLater();
    }
}
BENCHMARK(BM_RoundTripBareGet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
