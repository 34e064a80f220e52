// The source endpoints of videos and live cameras against the fake service, the mapping
// of their answers, and the rule by which both tracks choose a definition.
#include "player/Live.h"
#include "player/LiveAuthentication.h"
#include "player/LivePlayerTrack.h"
#include "player/LiveSource.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoSource.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include "support/AnswerRecorder.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {
// Both kinds of track keep the preferred definition under this one key. The tests clear or set it
// through UserDefaults to choose a track's starting point.
constexpr char kDefineKey[] = "zelk_define_flag";

// Slashes in the JSON below are escaped (\/): this Qt's moc misreads "//" inside raw strings.

const QByteArray kVideoAnswer = R"({"err_code": 200, "err_msg": "ok", "data": {
    "videoSources": [{"definition": 2, "name": "高清", "url": "/v/2.m3u8?k=1"},
                     {"definition": "3", "name": "超清", "url": "/v/3.m3u8?k=1"}],
    "videoDomains": ["http:\/\/d0", "http:\/\/d1"],
    "videoName": "山河", "typeName": "电影", "imageUrl": "http:\/\/p\/1.png",
    "videoId": 9007199254740993, "preVideoId": "7", "nextVideoId": "9", "hasList": 1,
    "collectionId": "c1", "isfull": "1", "cid": "5", "pay": "0"}})";

// The types are mixed on purpose: videoId is text but cameraId a number, videoDomains is an object
// where a list is expected, and haveList is absent.
const QByteArray kLiveAnswer = R"({"err_code": 200, "data": {
    "videoId": "31", "videoName": "频道", "videoDesc": "d", "cameraId": 4,
    "videoSources": [{"definition": 1, "name": "标清", "url": "/l/1", "sourceId": 77,
                      "streamid": "s9", "cameraid": "4", "lcid": 12}],
    "videoDomains": {"not": "a list"}, "pay": "1"}})";

// Maps an answer without any request. Null when the JSON gives no Video or the Video has no data,
// so callers check it before use.
std::shared_ptr<VideoAuthentication> videoData(const QByteArray &json) {
    auto video = Video::restObjectMapping()->mapData(json).as<Video>();
    return video ? video->videoData() : nullptr;
}

std::shared_ptr<LiveAuthentication> liveData(const QByteArray &json) {
    auto live = Live::restObjectMapping()->mapData(json).as<Live>();
    return live ? live->liveData() : nullptr;
}

// A source answer offering the given definition codes, each with the path "/s/<code>".
QByteArray answerOffering(const QList<int> &codes) {
    // Codes {2, 3} give two objects joined by a comma, in the order given, which matters because
    // the rule can fall back to the first. An empty list gives "videoSources": [].
    QByteArray sources;
    for (int code : codes)
        sources += (sources.isEmpty() ? "" : ",") + QByteArray(R"({"definition": )") +
                   QByteArray::number(code) + R"(, "url": "/s/)" + QByteArray::number(code) + "\"}";
    // The videoId is needed: a video answer without one chooses no source, as the last test shows.
    return R"({"err_code": 200, "data": {"videoId": "1", "videoSources": [)" + sources + "]}}";
}

// The preference as the settings file on disk holds it (synchronised at once).
QVariant storedPreference() {
    // Reads through a QSettings of its own instead of UserDefaults' getters, so the value is
    // checked under the key and format of the settings file.
    return QSettings(UserDefaults::standardUserDefaults().filePath(), QSettings::IniFormat)
        .value(QString::fromLatin1(kDefineKey));
}
} // namespace

// The slots share one fake service and the process-wide UserDefaults. Only the two request tests
// go through the service; the others map JSON directly and hand the result to a track.
class TestStreamSources : public QObject {
    Q_OBJECT
    FakeService m_fake;

    // Builds the operation for a recording delegate, runs it and gives back the answer.
    template <class T, class Build> std::shared_ptr<T> run(Build build) {
        // The recorder is the operation's delegate and lives only for this call; the answer is
        // returned as a shared pointer and outlives it.
        AnswerRecorder recorder;
        const std::shared_ptr<MacJsonHttpOperation> op = build(&recorder);
        // An operation that would use the cache is never started. The null returned makes the
        // caller's QVERIFY fail, which is how both request tests check that sources are asked for
        // afresh.
        if (op->enableCache())
            return nullptr;
        op->startOperation();
        return recorder.waitForAnswer<T>();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        // The service's address is taken after its start and set before a slot builds an operation
        // from it.
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake.baseUrl().toString());
        CredentialStore::shared().setScope(
            QStringLiteral("test-sources-%1").arg(QCoreApplication::applicationPid()));
        m_fake.route("GET", "/v2/video/getSource", FakeResponse::json(kVideoAnswer));
        m_fake.route("GET", "/v2/live/getSource", FakeResponse::json(kLiveAnswer));
    }

    // Qt Test runs this before each test and each data row. Without it, the 3 stored by one row of
    // definitionRule() would still be there for a later row that expects no preference.
    void init() {
        UserDefaults::standardUserDefaults().removeObjectForKey(kDefineKey);
        UserDefaults::standardUserDefaults().synchronize();
    }

    void videoSourceIsAskedByIdWithoutTheCache() {
        // The id does not fit in 32 bits, so a narrowing anywhere on its way into "vid" would
        // show.
        auto answer = run<Video>(
            [](QObject *d) { return Video::getSourceWithVideoId(Q_INT64_C(123456789012), d); });
        QVERIFY(answer && answer->videoData());
        const auto sent = m_fake.lastRequest("/v2/video/getSource");
        QCOMPARE(sent->method, QByteArray("GET"));
        QCOMPARE(sent->queryItem("vid"), QString("123456789012"));
        QCOMPARE(sent->queryItem("osType"), QString("MacOSX"));
        QCOMPARE(answer->videoData()->videoName(), QString("山河"));
    }

    void liveSourceIsAskedByLiveAndCamera() {
        // The live id comes first, then the camera. The negative id shows that the sign is kept,
        // and 8589934592 is 2^33, which would become 0 if cut to 32 bits.
        auto answer = run<Live>(
            [](QObject *d) { return Live::buildOperation(d, -5, Q_INT64_C(8589934592)); });
        QVERIFY(answer && answer->liveData());
        const auto sent = m_fake.lastRequest("/v2/live/getSource");
        QCOMPARE(sent->queryItem("liveId"), QString("-5"));
        QCOMPARE(sent->queryItem("cameraId"), QString("8589934592"));
    }

    void videoAnswerMapsEveryField() {
        auto data = videoData(kVideoAnswer);
        QVERIFY(data);
        const auto sources = data->videoSources().objects<VideoSource>();
        QCOMPARE(sources.size(), 2);
        // This definition is the text "3" in the answer, while the first source has the number 2;
        // either form has to be readable as an integer.
        QCOMPARE(sources[1]->definition().integer(), 3);
        QCOMPARE(sources[1]->name(), QString("超清"));
        QCOMPARE(sources[0]->url(), QString("/v/2.m3u8?k=1"));
        QCOMPARE(data->videoDomains().texts(), QStringList({"http://d0", "http://d1"}));
        QCOMPARE(data->typeName(), QString("电影"));
        QCOMPARE(data->imageUrl(), QString("http://p/1.png"));
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Converted by
        // way of a double it would end in 992.
        QCOMPARE(data->videoId(), QString("9007199254740993"));
        QCOMPARE(data->preVideoId(), QString("7"));
        QCOMPARE(data->nextVideoId(), QString("9"));
        QCOMPARE(data->hasList().integer(), 1);
        QCOMPARE(data->collectionId(), QString("c1"));
        QCOMPARE(data->isfull(), QString("1"));
        QCOMPARE(data->cid(), QString("5"));
        QCOMPARE(data->pay(), QString("0"));
    }

    void liveAnswerMapsItsSourcesAndIgnoresDomainsThatAreNoList() {
        auto data = liveData(kLiveAnswer);
        QVERIFY(data);
        QCOMPARE(data->videoId(), QString("31"));
        // A number in the answer, read here as text.
        QCOMPARE(data->cameraId(), QString("4"));
        QCOMPARE(data->videoDesc(), QString("d"));
        QCOMPARE(data->pay(), QString("1"));
        // A field the answer lacks is null, whereas videoDomains below is present with the wrong
        // type and must count as having no entries.
        QVERIFY(data->haveList().isNull());
        QVERIFY(!data->videoDomains().isList());
        QCOMPARE(data->videoDomains().count(), 0);
        // value(0) gives a null pointer for an empty list, so the next line reports a failure
        // where an index would assert.
        const auto source = data->videoSources().objects<LiveSource>().value(0);
        QVERIFY(source);
        QCOMPARE(source->url(), QString("/l/1"));
        QCOMPARE(source->sourceId().integer(), 77);
        QCOMPARE(source->streamid(), QString("s9"));
        QCOMPARE(source->cameraid(), QString("4"));
        QCOMPARE(source->lcid().integer(), 12);
    }

    // Every case runs for both kinds of track, which must agree. An offered preference wins; with
    // none stored, 1 is taken if offered, else the first listed.
    void definitionRule_data() {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("preference"); // -1: none stored
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<QString>("source"); // the chosen source's path, "" for none
        QTest::addColumn<int>("define");
        for (bool live : {false, true}) {
            const char *kind = live ? "live" : "vod";
            QTest::addRow("%s: no preference, 1 offered", kind)
                << live << -1 << QList<int>{2, 1, 3} << QString("/s/1") << 1;
            QTest::addRow("%s: no preference, no 1", kind)
                << live << -1 << QList<int>{2, 3} << QString("/s/2") << 2;
            QTest::addRow("%s: preference listed after another", kind)
                << live << 3 << QList<int>{2, 3} << QString("/s/3") << 3;
            // The first listed is taken, not the lowest: {5, 2} gives 5. The track's definition
            // follows to 5, while the stored preference stays 4.
            QTest::addRow("%s: preference not offered", kind)
                << live << 4 << QList<int>{5, 2} << QString("/s/5") << 5;
            // With nothing to choose from, the track keeps the preferred 3 as its definition and
            // has no source.
            QTest::addRow("%s: no sources", kind) << live << 3 << QList<int>{} << QString("") << 3;
        }
    }

    void definitionRule() {
        QFETCH(bool, live);
        QFETCH(int, preference);
        QFETCH(QList<int>, offered);
        QFETCH(QString, source);
        QFETCH(int, define);
        // Stored before the track is made, because a new track starts from the preference. For -1
        // the key stays absent, as init() left it.
        if (preference >= 0)
            UserDefaults::standardUserDefaults().setInteger(preference, kDefineKey);
        const QByteArray json = answerOffering(offered);
        std::unique_ptr<SourcePlayerTrack> track;
        QString chosen;
        // The two tracks take different answer objects, so the source's path is read while the
        // concrete type is known; the definition is then compared through the shared base.
        if (live) {
            auto t = std::make_unique<LivePlayerTrack>();
            t->setLiveObject(liveData(json));
            chosen = t->currentVideoSource() ? t->currentVideoSource()->url() : QString("");
            track = std::move(t);
        } else {
            auto t = std::make_unique<VideoPlayerTrack>();
            t->setVideoObject(videoData(json));
            chosen = t->currentVideoSource() ? t->currentVideoSource()->url() : QString("");
            track = std::move(t);
        }
        QCOMPARE(chosen, source);
        QCOMPARE(track->defineType(), define);
        // Choosing never writes the preference; only the user's change does.
        QCOMPARE(UserDefaults::standardUserDefaults().objectForKey(kDefineKey).isNull(),
                 preference < 0);
    }

    void changingTheDefinitionStoresItEvenWhenNotOffered() {
        VideoPlayerTrack vod;
        vod.setVideoObject(videoData(answerOffering({2, 3})));
        // Gives the track one recorded retry, so that the change of definition below has something
        // to reset.
        QVERIFY(vod.writeCDNIP(QUrl("http://bad-host/x")));
        QCOMPARE(vod.getRetryNum(), 1);

        vod.changeDefine(7);
        QCOMPARE(vod.currentVideoSource()->url(), QString("/s/2")); // the source shown so far
        QCOMPARE(vod.defineType(), 7);
        QCOMPARE(storedPreference().toInt(), 7);
        // Changing the definition starts the retries over: the count goes from 1 back to 0, and
        // retryCDN() returns the text it was given.
        QCOMPARE(vod.getRetryNum(), 0);
        QCOMPARE(vod.retryCDN("r"), QString("r"));

        vod.changeDefine(3);
        QCOMPARE(vod.currentVideoSource()->url(), QString("/s/3"));

        // Live and VOD share the preference: the next track of either kind starts with it.
        LivePlayerTrack live;
        QCOMPARE(live.defineType(), 3);
        live.setLiveObject(liveData(answerOffering({1, 2})));
        // A change made on a live track must reach the disk and the next video track too, which
        // the last two checks confirm.
        live.changeDefine(2);
        QCOMPARE(live.currentVideoSource()->url(), QString("/s/2"));
        QCOMPARE(storedPreference().toInt(), 2);
        QCOMPARE(VideoPlayerTrack().defineType(), 2);
    }

    void aCopyKeepsTheAnswerAndTheChoice() {
        VideoPlayerTrack vod;
        vod.setVideoObject(videoData(answerOffering({2, 3})));
        vod.changeDefine(3);
        vod.setIsOtherCDN(true);
        // Set to a value other than 0, so the check below can tell a count that starts anew in the
        // copy from one carried over.
        vod.setHeartBeatCount(5);
        const auto copy = vod.copy();
        // copy() returns a base pointer; the cast shows that the copy is still a video track and
        // gives access to its answer.
        auto *same = dynamic_cast<VideoPlayerTrack *>(copy.get());
        QVERIFY(same);
        QCOMPARE(same->videoObject(), vod.videoObject());
        QCOMPARE(same->currentVideoSource(), vod.currentVideoSource());
        QCOMPARE(same->defineType(), 3);
        QVERIFY(same->isOtherCDN());
        QCOMPARE(same->heartBeatCount(), quint64(0));
        QVERIFY(dynamic_cast<LivePlayerTrack *>(LivePlayerTrack().copy().get()));
    }

    void aVideoAnswerWithoutIdChoosesNoSource() {
        VideoPlayerTrack vod;
        // Definition 1 is offered and would be chosen by the rule, so only the absent videoId can
        // be the reason for no source. The answer itself is still kept.
        vod.setVideoObject(videoData(R"({"err_code": 200, "data": {"videoSources": [
            {"definition": 1, "url": "/s/1"}]}})"));
        QVERIFY(vod.videoObject());
        QVERIFY(!vod.currentVideoSource());
    }
};

VYRO_TEST_MAIN_CORE(TestStreamSources)
#include "tst_streamsources.moc"
