// The demo catalogue read the way the client reads it: every answer file of demo/ maps
// through its endpoint's own model class, and the answers the demo service gives for the
// screens' requests hold what a person trying the client should reach (every row type, a
// tree and a library that page, the three search layouts, definitions and a next video,
// the update offered at the second check only). Keeps the demo from rotting as models move.
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionInfoOperation.h"
#include "app/SuggestionViewInfoOperation.h"
#include "browse/Assemble.h"
#include "browse/AssembleData.h"
#include "browse/AssembleItem.h"
#include "browse/ChannelMajor.h"
#include "browse/ChannelMinor.h"
#include "browse/Template.h"
#include "browse/TemplateItem.h"
#include "browse/TemplateRowTypes.h"
#include "browse/Tree.h"
#include "browse/TreeData.h"
#include "player/CDNRouteDispatch.h"
#include "player/Live.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoSource.h"
#include "search/LibViewListCategory.h"
#include "search/LibViewListCategoryOperation.h"
#include "search/LibViewListOperation.h"
#include "search/LibViewTypeItem.h"
#include "search/LibViewTypeList.h"
#include "search/LibViewTypeListInfo.h"
#include "search/SearchItemInfo.h"
#include "search/SearchViewAutoCompleteOperation.h"
#include "search/SearchViewHotWordsOperation.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchViewResultRelate.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "support/FakeDirectory.h"
#include "support/TempHome.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

using Mapper = std::function<MappingResult(const QByteArray &)>;

// Checks the demo data along two routes. One walks the files on disk, fills in their placeholders,
// works out each file's endpoint from its path and picks the mapper for it from a table. The other
// puts requests to a FakeDirectory in memory, with no server or socket, and maps the answers
// through the same model classes. The helpers mapped() and answer() carry the second route; they
// warn and hand back null or empty bytes on failure, so each test has to check the result before
// reading it.
template <class T> Mapper mapperOf() {
    return [](const QByteArray &json) { return T::restObjectMapping()->mapData(json); };
}

// Each endpoint the client calls, by the path the demo files live under.
const QHash<QString, Mapper> &endpoints() {
    // Built once, on first use. Keys have no leading slash, the form endpointOf() returns, and a
    // new API endpoint needs an entry here or its demo files fail everyAnswerFileMaps(). Assemble
    // appears twice because two paths share its model.
    static const QHash<QString, Mapper> table{
        {ChannelMinor::kPath, mapperOf<ChannelMinor>()},
        {ChannelMajor::kPath, mapperOf<ChannelMajor>()},
        {Template::kPath, mapperOf<Template>()},
        {Tree::kPath, mapperOf<Tree>()},
        {LibViewListCategoryOperation::kPath, mapperOf<LibViewListCategoryOperation>()},
        {LibViewListOperation::kPath, mapperOf<LibViewListOperation>()},
        {SearchViewHotWordsOperation::Path, mapperOf<SearchViewHotWordsOperation>()},
        {SearchViewAutoCompleteOperation::Path, mapperOf<SearchViewAutoCompleteOperation>()},
        {SearchViewResultOperation::Path, mapperOf<SearchViewResultOperation>()},
        {UpdateVersionInfoOperation::Path, mapperOf<UpdateVersionInfoOperation>()},
        {SuggestionViewInfoOperation::Path, mapperOf<SuggestionViewInfoOperation>()},
        {Video::kPath, mapperOf<Video>()},
        {Assemble::kPath, mapperOf<Assemble>()},
        {Assemble::kLivePath, mapperOf<Assemble>()},
        {Live::kPath, mapperOf<Live>()},
    };
    return table;
}

QString demoRoot() {
    // With the variable unset this becomes "/demo", which initTestCase() is there to catch.
    return qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo";
}

// The endpoint an answer file belongs to: its path below the demo folder up to the first
// folder or file named after a query item, without ".json" or ".again".
QString endpointOf(const QString &relative) {
    // A file "v1/channel/getMinorDetail/channelId=1.json" gives "v1/channel/getMinorDetail": the
    // last part holds '=' and ends the walk. A file "v1/detect/update.again.json" gives
    // "v1/detect/update".
    QStringList parts;
    for (QString part : relative.split('/')) {
        // The extension has to go first, since the repeat suffix stands in front of it and would
        // not be at the end of the name otherwise.
        if (part.endsWith(".json"))
            part.chop(5);
        if (part.endsWith(FakeDirectory::kAgainName))
            part.chop(qsizetype(qstrlen(FakeDirectory::kAgainName)));
        // Everything from the first query item on is dropped, deeper folders included, so all
        // variants of an answer share one endpoint.
        if (part.contains('='))
            break;
        parts << part;
    }
    return parts.join('/');
}

} // namespace

class TestDemoAnswers : public QObject {
    Q_OBJECT
    FakeDirectory m_demo{demoRoot()};

    // What the demo service answers `path?query`, as the client receives it.
    QByteArray answer(const QString &path, const QByteArray &query = {},
                      const FakeDirectory *demo = nullptr) const {
        // Built by hand with the fields a GET from the client would carry. Callers give the path
        // without its leading slash, which is added here.
        FakeRequest request;
        request.method = "GET";
        request.path = '/' + path;
        request.query = query;
        request.headers = {{"Host", "127.0.0.1:8"}};
        const FakeResponse response = (demo ? *demo : m_demo).answer(request);
        // The warning names the request, because callers see nothing but empty bytes, which then
        // fail their own checks.
        if (response.status != 200) {
            qWarning("%s?%s answered %d", qPrintable(path), query.constData(), response.status);
            return {};
        }
        // An answer comes either as a body or as the path of a file to read. A file that can't be
        // opened counts as empty, like a refused request.
        QFile file(response.filePath);
        return response.filePath.isEmpty()
                   ? response.body
                   : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    template <class T>
    std::shared_ptr<T> mapped(const QString &path, const QByteArray &query = {}) const {
        // Gives an envelope only if it has type T and its err_code is the success code. A service
        // error inside a 200 answer therefore looks the same to callers as a mapping failure: a
        // null pointer.
        const MappingResult result = T::restObjectMapping()->mapData(answer(path, query));
        if (result.failed())
            qWarning("%s?%s: %s", qPrintable(path), query.constData(), qPrintable(result.error));
        const auto envelope = result.as<T>();
        return envelope && envelope->err_code().integer() == MacJsonData::SuccessCode ? envelope
                                                                                      : nullptr;
    }

    // The media names scripts/make-demo-media.sh makes.
    static QSet<QString> mediaNames() {
        // The name is the first word of a line, so "a.mp4 640 360" gives "a.mp4"; blank lines and
        // those starting with '#' are skipped. A missing list gives an empty set, which
        // everyAnswerFileMaps() rejects before using it.
        QFile list(demoRoot() + "/media.txt");
        QSet<QString> names;
        if (!list.open(QIODevice::ReadOnly))
            return names;
        for (const QByteArray &line : list.readAll().split('\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith('#'))
                names << QString::fromUtf8(line.split(' ').first());
        return names;
    }

private slots:
    // When this fails Qt Test skips the other tests, so a wrong source folder shows up as one
    // clear failure.
    void initTestCase() { QVERIFY2(!m_demo.root().isEmpty(), qPrintable(demoRoot())); }

    // Every answer file: API answers through their endpoint's model class with a good
    // envelope; the service's own routes as the JSON their clients expect.
    void everyAnswerFileMaps() {
        int apiFiles = 0;
        const QSet<QString> media = mediaNames();
        QVERIFY(!media.isEmpty());
        QDirIterator it(demoRoot(), {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = QDir(demoRoot()).relativeFilePath(file);
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            // The raw files hold placeholders that the service fills in while answering. The same
            // substitutions are made here before mapping, with the host that answer() also uses,
            // so the dispatch check below can look for 127.0.0.1.
            QByteArray body =
                in.readAll().replace(FakeDirectory::kServicePlaceholder, "http://127.0.0.1:8");
            // An empty request stands in for the client's, as a file on disk has no query of its
            // own.
            body = FakeDirectory::withQueryItems(body, FakeRequest());
            // Files that carry the paging key are cut to their first page, the form in which a
            // client would receive them; the rest stay whole.
            if (body.contains(FakeDirectory::kPagedByKey))
                body = FakeDirectory::pageAnswer(body, 1, -1);
            const QString endpoint = endpointOf(relative);

            if (endpoint.startsWith("v1/") || endpoint.startsWith("v2/")) {
                // value() returns an empty function for an unknown endpoint, and that tests as
                // false, so a file without a model is reported by name instead of being called
                // through.
                const auto mapper = endpoints().value(endpoint);
                QVERIFY2(mapper, qPrintable("no model class for " + relative));
                const MappingResult result = mapper(body);
                QVERIFY2(!result.failed(), qPrintable(relative + ": " + result.error));
                const auto envelope = std::dynamic_pointer_cast<MacJsonData>(result.object);
                QVERIFY2(envelope && envelope->err_code().integer() == MacJsonData::SuccessCode,
                         qPrintable(relative));
                ++apiFiles;
                // API files are done here; what follows sees the service's own routes alone, which
                // have no envelope and need only parse as JSON.
                continue;
            }
            QJsonParseError error;
            const QJsonObject object = QJsonDocument::fromJson(body, &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(relative));
            if (endpoint.startsWith("dispatch/")) {
                // A CDN dispatch answer names a stream of the service; a video of the
                // media folder must be one the demo makes.
                QCOMPARE(object.value("status").toString(), QString("OK"));
                const QUrl stream(object.value("info").toString());
                QVERIFY2(stream.host() == "127.0.0.1", qPrintable(relative));
                // mid(7) removes "/media/", so "/media/a.mp4" is looked up as "a.mp4". A stream
                // under another path is checked for its host alone.
                if (stream.path().startsWith("/media/"))
                    QVERIFY2(media.contains(stream.path().mid(7)), qPrintable(relative));
            }
        }
        // A floor on the count, so a walk that finds few or no files can't pass just because
        // nothing failed.
        QVERIFY(apiFiles > 40);
    }

    void firstChannelShowsEveryRowType() {
        const auto page = mapped<Template>("v1/channel/getMinorDetail", "channelId=1");
        QVERIFY(page && page->items());
        QSet<QString> types;
        for (qint64 i = 0; i < page->items()->count(); ++i) {
            const auto row = page->items()->objectAt<TemplateItem>(i);
            QVERIFY(row);
            // Each row must be of a type the client can draw; the set comparison below then checks
            // the reverse, that no drawable type is missing from the page.
            QVERIFY2(TemplateRowTypes::entryForType(row->type()), qPrintable(row->type()));
            // Lowered because the set comparison is case-sensitive.
            types << row->type().toLower();
        }
        const QStringList known = TemplateRowTypes::types();
        // Pins the size of the table, so adding a row type fails here until someone looks at the
        // demo page too.
        QCOMPARE(known.size(), 14);
        QCOMPARE(types, QSet<QString>(known.begin(), known.end()));
    }

    // Channel 2's tree: a top level in two pages, and a group whose children page.
    void channelTreePages_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("secondPage");
        // An empty nodePath asks for the top level. Its two pages hold 30 + 6 = 36 nodes, those of
        // group r-2 hold 30 + 15 = 45.
        QTest::newRow("top level") << QByteArray("channelId=2&nodePath=") << 30 << 6;
        QTest::newRow("group") << QByteArray("channelId=2&nodePath=r-2") << 30 << 15;
    }
    void channelTreePages() {
        QFETCH(QByteArray, query);
        QFETCH(int, firstPage);
        QFETCH(int, secondPage);
        // Shared by both pages: a node that came on each of them would be stored once and leave
        // the set smaller than the sum of the pages.
        QSet<QString> paths;
        for (const auto &[page, expected] : {std::pair{1, firstPage}, {2, secondPage}}) {
            const auto tree = mapped<Tree>("v2/channel/getTreeList",
                                           query + "&pageCount=" + QByteArray::number(page));
            QVERIFY(tree && tree->items());
            QCOMPARE(tree->items()->count(), expected);
            for (qint64 i = 0; i < tree->items()->count(); ++i)
                paths << tree->items()->objectAt<TreeData>(i)->nodePath();
        }
        QCOMPARE(paths.size(), firstPage + secondPage);
    }

    void libraryFiltersAndPages() {
        const auto categories =
            mapped<LibViewListCategoryOperation>("v1/channel/getLibraryCategories");
        QVERIFY(categories);
        std::shared_ptr<LibViewListCategory> library;
        // Looks for library 3, the one whose pages are asked for below; the pointer stays null if
        // the categories don't list it.
        for (const auto &category : categories->data().objects<LibViewListCategory>())
            if (category->libId().integer() == 3)
                library = category;
        QVERIFY(library);
        QCOMPARE(library->filterItems().count(), 4);

        // 60 posters paged by 24, whatever the page asked; no poster twice.
        QSet<QString> posters;
        // 24 + 24 + 12 = 60, so the third page also shows that a short last page is handled.
        for (const auto &[page, expected] : {std::pair{1, 24}, {2, 24}, {3, 12}}) {
            const auto list = mapped<LibViewListOperation>(
                "v1/channel/getLibraryList",
                "libId=3&pageCount=" + QByteArray::number(page) + "&pageSize=24");
            QVERIFY(list);
            const auto info = list->data().object<LibViewTypeListInfo>();
            QVERIFY(info);
            // The total counts the whole library and must be the same on each page, even on the
            // last with its 12 posters.
            QCOMPARE(info->totalValue(), 60);
            int count = 0;
            // Posters sit inside rows, so the page size is compared with the posters added up over
            // the rows, not with the number of rows.
            for (const auto &row : info->items().objects<LibViewTypeList>())
                for (const auto &poster : row->templateData().objects<LibViewTypeItem>()) {
                    posters << poster->videoId();
                    ++count;
                }
            QCOMPARE(count, expected);
        }
        QCOMPARE(posters.size(), 60);

        // The client's parameters go out in name order.
        const auto empty = mapped<LibViewListOperation>("v1/channel/getLibraryList",
                                                        "areaId=10&libId=3&pageCount=1");
        QVERIFY(empty);
        const auto none = empty->data().object<LibViewTypeListInfo>();
        // A filter that matches nothing may leave out the data object or send one without rows;
        // both count as empty, but the envelope must still report success.
        QVERIFY(!none || none->items().count() == 0);
    }

    void searchShowsThreeLayoutsAndAPagedGrid() {
        const auto result =
            mapped<SearchViewResultOperation>("v1/search/getResult", "keywords=x&pageCount=1");
        QVERIFY(result);
        const auto data = result->data().object<SearchViewResult>();
        QVERIFY(data);
        // Goes through the client's own choice of layout, so what counts is the layout a programme
        // ends up with rather than its raw template type.
        QSet<QString> layouts;
        for (const auto &programme : data->relatedVideos().objects<SearchViewResultRelate>())
            layouts << SearchItemInfo::forTemplateType(programme->templateType(), {}).itemType;
        QCOMPARE(layouts, (QSet<QString>{SearchItemInfo::kArt, SearchItemInfo::kMovie,
                                         SearchItemInfo::kTv}));
        QVERIFY(data->otherVideos().count() > 0);
        QVERIFY(data->filters().count() > 0);

        const auto second =
            mapped<SearchViewResultOperation>("v1/search/getResult", "keywords=x&pageCount=2");
        QVERIFY(second && second->data().object<SearchViewResult>());
        QVERIFY(second->data().object<SearchViewResult>()->otherVideos().count() > 0);
        // Both pages could be filled and still be the same answer; comparing the raw bytes shows
        // that the page number has an effect.
        QVERIFY(answer("v1/search/getResult", "keywords=x&pageCount=1") !=
                answer("v1/search/getResult", "keywords=x&pageCount=2"));
    }

    // Any video plays in several definitions, each dispatched to a demo video; a chain
    // of episodes moves on to the next until the last.
    void videosHaveDefinitionsAndANextVideo() {
        const auto any = mapped<Video>("v2/video/getSource", "vid=1001");
        QVERIFY(any && any->videoData());
        // The id asked for must come back in the answer, though the request is for an arbitrary
        // video; the chain below relies on this for each episode.
        QCOMPARE(any->videoData()->videoId(), QString("1001"));
        const auto sources = any->videoData()->videoSources().objects<VideoSource>();
        QVERIFY(sources.size() >= 2);
        const QSet<QString> media = mediaNames();
        // The dispatch is asked, and the stream played, with the GUID appended the way the
        // track appends it.
        for (const auto &source : sources) {
            // The address is the first video domain followed by the source's own url. With no
            // domain value(0) is an empty string, and the dispatch lookup then has to succeed on
            // the url alone.
            const QUrl request(CDNRouteDispatch::withGuid(
                any->videoData()->videoDomains().texts().value(0) + source->url(), "G-1"));
            const QJsonObject dispatch =
                QJsonDocument::fromJson(answer(request.path().mid(1), request.query().toUtf8()))
                    .object();
            QCOMPARE(dispatch.value("status").toString(), QString("OK"));
            // The GUID is added a second time, now to the stream's address, and the path must
            // still lead to a media name afterwards.
            const QUrl stream(CDNRouteDispatch::withGuid(dispatch.value("info").toString(), "G-1"));
            QVERIFY2(media.contains(stream.path().mid(7)), qPrintable(stream.toString()));
        }

        QString id = any->videoData()->nextVideoId();
        QStringList chain;
        // The limit of 10 ends the walk if episodes point back at each other. The id is then still
        // set, so the check after the loop fails instead of the test hanging.
        while (!id.isEmpty() && chain.size() < 10) {
            chain << id;
            const auto video = mapped<Video>("v2/video/getSource", "vid=" + id.toUtf8());
            QVERIFY(video && video->videoData());
            QCOMPARE(video->videoData()->videoId(), id);
            id = video->videoData()->nextVideoId();
        }
        // At least two episodes and a proper end. The chain starts with the video after 1001, so
        // 1001 itself is not in it.
        QVERIFY2(chain.size() >= 2 && id.isEmpty(), qPrintable(chain.join(',')));

        // The related-video panel lists the chain's episodes, so the next one is marked.
        const auto related = mapped<Assemble>("v1/video/getRelative", "vid=" + chain[0].toUtf8());
        QVERIFY(related && related->items());
        QStringList listed;
        QSet<QString> layouts;
        for (qint64 i = 0; i < related->items()->count(); ++i) {
            const auto row = related->rowAt(i);
            layouts << row->type();
            // Only grid rows hold the episodes; the other rows add their layout but no ids.
            if (row->type() == "grid")
                for (const auto &entry : row->templateData().objects<AssembleData>())
                    listed << entry->videoId();
        }
        // Lists are compared in order, so the panel must show the episodes in the sequence in
        // which they play.
        QCOMPARE(listed, chain);
        QCOMPARE(layouts, (QSet<QString>{"grid", "single", "row"}));
    }

    // The launch's check hears "no update"; every later one is offered the optional
    // update, whose installer matches its MD5.
    void updateIsOfferedFromTheSecondCheckOn() {
        // A directory of its own, because the answer depends on how often the check was asked
        // before; sharing m_demo would tie the result to the other tests.
        const FakeDirectory demo(demoRoot());
        QList<std::shared_ptr<UpdateVersionInfo>> checks;
        for (int i = 0; i < 3; ++i) {
            const MappingResult result = UpdateVersionInfoOperation::restObjectMapping()->mapData(
                answer("v1/detect/update", {}, &demo));
            QVERIFY(!result.failed());
            checks << result.as<UpdateVersionInfoOperation>()->data().object<UpdateVersionInfo>();
            QVERIFY(checks.last());
        }
        QCOMPARE(checks[0]->needUpdate().integer(), 0);
        // Two later checks, to show that the offer stays and isn't made just once.
        for (const auto &offer : {checks[1], checks[2]}) {
            QCOMPARE(offer->needUpdate().integer(), 1);
            QCOMPARE(offer->forceUpdate().integer(), 0);
            // The installer is fetched through the same directory by the path of its address;
            // mid(1) drops the slash that answer() puts back.
            const QByteArray installer = answer(QUrl(offer->updateUrl()).path().mid(1));
            QVERIFY(!installer.isEmpty());
            // toHex() writes lower-case digits, so the demo's MD5 must be in lower case as well.
            QCOMPARE(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex(),
                     offer->md5().toLatin1());
        }
    }

    void helpHasMessages() {
        const auto help = mapped<SuggestionViewInfoOperation>("v1/helper/feedback");
        QVERIFY(help);
        // A good envelope is not enough here; the model's own check of its content has to pass
        // too.
        QVERIFY(help->isValid());
    }
};

VYRO_TEST_MAIN_CORE(TestDemoAnswers)
#include "tst_demoanswers.moc"
