// Mapping speed: a 1 MB catalogue-shaped answer (200 rows of 8 items) parsed with
// QJsonDocument alone (a plain Qt program's whole road), and parsed and mapped onto model
// objects as the client does (mapData). Prints both medians and their ratio (target: the
// client's parse and map together at most 1.5x the parse alone), and where the client's time
// beyond the parse goes: mapping a document parsed already (the key lookups, values and the
// model tree), and freeing the tree. Then the peak memory of both roads on a large answer.
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

class Item : public MacRestAutoMappingObject {
    VYRO_MODEL(Item, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(picUrl, setPicUrl)
    VYRO_TEXT(icon, setIcon)
    VYRO_TEXT(desc, setDesc)
    VYRO_TEXT(jumpType, setJumpType)
    VYRO_TEXT(videoId, setVideoId)
    VYRO_NUMBER(duration, setDuration)
    VYRO_NUMBER(score, setScore)
    VYRO_TEXT(director, setDirector)
    VYRO_TEXT(actors, setActors)
    VYRO_LIST(tags, setTags)
};
VYRO_MODEL_IMPL(Item)

class CatalogueRow : public MacRestAutoMappingObject {
    VYRO_MODEL(CatalogueRow, MacRestAutoMappingObject)
    VYRO_TEXT(title, setTitle)
    VYRO_TEXT(rowType, setRowType)
    VYRO_NUMBER(rowId, setRowId)
    VYRO_LIST(items, setItems)
};
VYRO_MODEL_IMPL(CatalogueRow)

class CatalogueAnswer : public MacJsonData {
    VYRO_MODEL(CatalogueAnswer, MacJsonData)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
        table->connectMany(DataKey, CatalogueRow::restObjectMapping(), DataKey);
        return table;
    }
};
VYRO_MODEL_IMPL(CatalogueAnswer)

namespace {

QByteArray catalogueAnswer() {
    QJsonArray rows;
    for (int r = 0; r < 200; ++r) {
        QJsonArray items;
        for (int i = 0; i < 8; ++i) {
            const QString n = QString::number(r * 8 + i);
            items.append(QJsonObject{
                {"name", "Programme " + n},
                {"picUrl",
                 "https://cdn.example.invalid/pictures/posters/2024/" + n + "/poster_large.jpg"},
                {"icon", "https://cdn.example.invalid/icons/" + n + ".png"},
                {"desc",
                 QString("A long description of programme %1 that goes on for a while, as the "
                         "service's descriptions do, with the plot, the cast and the season. ")
                     .arg(n)
                     .repeated(2)},
                {"jumpType", "videoplayer"},
                {"videoId", "v" + n + "0000001"},
                {"duration", 2700 + i},
                {"score", 7.5 + i / 10.0},
                {"director", "Director " + n},
                {"actors", "Actor A, Actor B, Actor C, Actor D"},
                {"tags", QJsonArray{"drama", "new", "hd"}},
                {"unused", "a key the model does not map"},
            });
        }
        rows.append(QJsonObject{{"title", "Row " + QString::number(r)},
                                {"rowType", "fourVertical"},
                                {"rowId", r},
                                {"items", items}});
    }
    return QJsonDocument(QJsonObject{{"err_code", 200}, {"err_msg", ""}, {"data", rows}})
        .toJson(QJsonDocument::Compact);
}

const QByteArray &answerBytes() {
    static const QByteArray bytes = catalogueAnswer();
    return bytes;
}

void BM_Parse(benchmark::State &state) {
    const QByteArray &bytes = answerBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ParseAndMap(benchmark::State &state) {
    const QByteArray &bytes = answerBytes();
    auto table = CatalogueAnswer::restObjectMapping();
    for (auto _ : state) {
        MappingResult result = table->mapData(bytes);
        if (result.failed() || result.as<CatalogueAnswer>()->count() != 200)
            state.SkipWithError("mapping failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// Mapping alone: the answer is parsed once; each repetition maps the document and frees the
// tree.
void BM_MapParsed(benchmark::State &state) {
    const QJsonObject document = QJsonDocument::fromJson(answerBytes()).object();
    auto table = CatalogueAnswer::restObjectMapping();
    for (auto _ : state) {
        MappingResult result = table->_processObject(document);
        if (result.failed())
            state.SkipWithError("mapping failed");
        benchmark::DoNotOptimize(result);
    }
}

// Freeing a mapped tree (with the parsed document it holds on to) alone.
void BM_FreeTree(benchmark::State &state) {
    auto table = CatalogueAnswer::restObjectMapping();
    for (auto _ : state) {
        state.PauseTiming();
        MappingResult result = table->mapData(answerBytes());
        state.ResumeTiming();
        result = MappingResult();
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAndMap)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MapParsed)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_FreeTree)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// Peak memory on an answer of 8 MiB that is one long list of one-digit numbers, the shape
// that costs a parser most per byte. Each road runs in a fresh process of this program
// (`--answer-peak=qt` or `=client`), which makes the answer, resets the kernel's high-water
// mark and reports how far the road took it above the memory held before.
QByteArray numbersAnswer() {
    constexpr qsizetype kSize = 8 * 1024 * 1024;
    QByteArray bytes = R"({"err_code":200,"err_msg":"","data":[)";
    bytes.reserve(kSize);
    for (int i = 0; bytes.size() < kSize - 4; ++i) {
        bytes.append(char('0' + i % 10));
        bytes.append(',');
    }
    bytes.append("0]}");
    return bytes;
}

long statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const qsizetype length = qsizetype(std::strlen(field));
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').first().toLong();
    return -1;
}

int answerPeak(const QByteArray &road) {
    const QByteArray bytes = numbersAnswer();
    auto table = MacJsonData::restObjectMapping();
    const long before = statusKiB("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 1;
    clear.close();
    QJsonDocument document;
    MappingResult mapped;
    if (road == "qt")
        document = QJsonDocument::fromJson(bytes);
    else
        mapped = table->mapData(bytes);
    const bool ok =
        road == "qt" ? document.isObject() : mapped.object && mapped.as<MacJsonData>()->count() > 0;
    std::printf("peak-kib %ld\n", statusKiB("VmHWM:") - before);
    return ok ? 0 : 1;
}

// Each road's peak from its own process, in MiB; -1 when it failed.
double roadPeak(const char *program, const char *road) {
    QProcess child;
    child.start(QString::fromLocal8Bit(program),
                {QStringLiteral("--answer-peak=") + QLatin1String(road)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> words = child.readAllStandardOutput().split(' ');
    return words.size() > 1 ? words.at(1).toDouble() / 1024.0 : -1;
}

// Keeps the medians to print the ratio at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strncmp(argv[1], "--answer-peak=", 14) == 0)
        return answerPeak(QByteArray(argv[1] + 14));
    // The repetitions of the benchmarks run interleaved in a random order, so that a machine
    // whose speed drifts during the run (other tenants, clock changes) slows both sides of
    // the ratio alike instead of whichever ran later. A flag given on the command line wins.
    // The copy ends in a null pointer, as argv does.
    std::vector<char *> args(argv, argv + argc + 1);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = argc + 1;
    benchmark::Initialize(&count, args.data());
    std::printf("answer: %.2f MB, 200 rows of 8 items\n", answerBytes().size() / 1048576.0);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double parse = reporter.medians["BM_Parse"];
    const double mapped = reporter.medians["BM_ParseAndMap"];
    if (parse > 0 && mapped > 0) {
        std::printf(
            "median parse: %.3f ms, median parse+map: %.3f ms, ratio: %.2f (target <= 1.50)\n",
            parse, mapped, mapped / parse);
        std::printf("beyond the parse: mapping a parsed document %.3f ms (its tree freed "
                    "within it: %.3f ms)\n",
                    reporter.medians["BM_MapParsed"], reporter.medians["BM_FreeTree"]);
        const double qtPeak = roadPeak(argv[0], "qt");
        const double clientPeak = roadPeak(argv[0], "client");
        std::printf("8 MiB answer of one-digit numbers, peak memory above its bytes: parse+map "
                    "%.1f MiB, Qt's parse alone %.1f MiB, ratio: %.2f\n",
                    clientPeak, qtPeak, qtPeak > 0 ? clientPeak / qtPeak : -1.0);
    }
    benchmark::Shutdown();
    return 0;
}
