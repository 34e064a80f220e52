// The favourites store, the account's server history and favourite endpoints, the user
// centre's tabs and the user button's dot rule.
#include "account/PlayRecordItem.h"
#include "account/PlayRecordLastPlayHistoryOperation.h"
#include "account/PlayRecordPlayHistory.h"
#include "account/PlayRecordPlayHistoryOperation.h"
#include "account/PlayRecordRemoveAllOperation.h"
#include "account/PlayRecordRemoveItemOperation.h"
#include "account/UserCenterAddFavoriteItemOperation.h"
#include "account/UserCenterFavoriteListOperation.h"
#include "account/UserCenterFavoriteView.h"
#include "account/UserCenterPlayRecordView.h"
#include "account/UserCenterRemoveFavoriteItemOperation.h"
#include "account/UserCenterSynchronousOperation.h"
#include "account/UserCenterViewController.h"
#include "account/UserPlayRecordConn.h"
#include "account/UserPlayRecordData.h"
#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVMyFavorites.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "NetworkModel/CommUtils.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "BuildOperation.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <functional>

namespace {
// Keeps the answers in the order they arrive. run() treats a non-empty list as the sign that its
// operation is done, so a recorder serves one operation.
class CentreRecorder : public QObject, public JsonHttpOperationDelegate {
public:
    QList<QVariant> answers;
    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &object,
                               const HttpError &) override {
        answers << object;
    }
};

// A favourite of another class than the play record, to tell classes apart.
class OtherFavorite : public MacRestAutoMappingObject, public FavoriteKeyed {
    VYRO_MODEL(OtherFavorite, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
public:
    // The prefix keeps these keys apart from a play record's, which is its plain id: "x" becomes
    // "other-x".
    QString key() const override { return QStringLiteral("other-") + name(); }
};
VYRO_MODEL_IMPL(OtherFavorite)

std::shared_ptr<UserPlayRecordVideo> video(qint64 id, const QString &title = {}) {
    // The id becomes the key as text, so video(7) is looked up as "7".
    auto r = UserPlayRecordVideo::create();
    r->setVideoId(id);
    r->setTitle(title);
    return r;
}

// Counts the requests to go back, which the user centre sends through the shared access.
class BackRecorder : public MainWindowAccess {
public:
    int backs = 0;
    void backToBeforeViewController() override { ++backs; }
};
} // namespace

// One fake service answers every GET with the same body, so the tests tell operations apart by the
// path and query they send and by the model they read the answer into. The favourites singleton is
// shared too, and the test that fills it empties it again.
class TestUserCenter : public QObject {
    Q_OBJECT
    FakeService m_fake;
    // The favourites tests use different file names in here, so none of them reads another's
    // store.
    QTemporaryDir m_dir;

    // Starts the operation and runs the event loop until its first answer, for at most ten
    // seconds. The recorder must be the delegate the operation was built with and must still be
    // empty, or an earlier answer would be returned. After a timeout the result is an invalid
    // QVariant, which converts to a null pointer and fails the caller's QVERIFY.
    QVariant run(const std::shared_ptr<MacJsonHttpOperation> &op, CentreRecorder &d) {
        op->startOperation();
        if (!QTest::qWaitFor([&] { return !d.answers.isEmpty(); }, 10000))
            return {};
        return d.answers.first();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        // A base URL with a path of its own, so a path that starts at the host shows.
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake.baseUrl().toString() + "/api");
        // The body carries the fields of the groups and of the single videos together, so both
        // families of models can be read from it. "image" and "imgUrl" have different values, "p"
        // and "q", to show which one a model takes.
        m_fake.routePrefix("GET", "/", FakeResponse::json(R"({"err_code": 200, "data": [
            {"type": 1, "typeName": "电影", "videoId": 42, "title": "T", "name": "N",
             "time": "3", "from": "mac", "isEnd": 1, "imgUrl": "i",
             "videos": [{"videoId": 42, "title": "T", "time": "3", "from": "mac",
                         "image": "p", "imgUrl": "q", "isEnd": 1}]}]})"));
    }

    void favouritesKeepTheFirstEntryOfAKeyAndFilterByClass() {
        VyroTVMyFavorites store(m_dir.filePath("fav/a/" + VyroTVMyFavorites::FileName));
        auto first = video(7, "first");
        store.addFavorite(first);
        // Shares key "7" with the first entry and is dropped, so the four adds leave three
        // entries: "7", "8" and "other-x".
        store.addFavorite(video(7, "second"));
        store.addFavorite(video(8));
        auto other = OtherFavorite::create();
        other->setName("x");
        store.addFavorite(other);
        QCOMPARE(store.count(), 3);
        // Compares pointers: the store gives back the very object that was added, not an equal
        // one.
        QCOMPARE(store.objectAtKey("7"), VyroTVMyFavorites::Entry(first));
        QCOMPARE(store.objectAtIndex(0), VyroTVMyFavorites::Entry(first));
        QCOMPARE(store.getDataWithType<UserPlayRecordVideo>().size(), 2);
        QCOMPARE(store.getDataWithType<OtherFavorite>().size(), 1);
        QVERIFY(store.getDataWithType<UserPlayRecordData>().isEmpty());
        // Out of range positions change nothing and give nothing.
        store.removeAtIndex(3);
        // With three entries, 3 is the first position past the end and -1 the last before the
        // start, so both edges are covered.
        store.removeAtIndex(-1);
        QVERIFY(!store.objectAtIndex(3));
        QCOMPARE(store.count(), 3);

        // The folder is made on save; the file reads back in order, one per key.
        QVERIFY(store.save());
        VyroTVMyFavorites again(store.filePath());
        QCOMPARE(again.count(), 3);
        QVERIFY(again.isFavorited("7") && again.isFavorited("other-x"));
        // The file restores the entry's class as well as its data: the cast works, and the title
        // is that of the first entry added under the key.
        QCOMPARE(std::dynamic_pointer_cast<UserPlayRecordVideo>(again.objectAtIndex(0))->title(),
                 QString("first"));
        again.removeFavorite("7");
        again.removeObjectForKey("absent");
        // Three entries less "7" makes two; removing a key that is not there changes nothing.
        QCOMPARE(again.count(), 2);
        QVERIFY(!again.isFavorited("7"));
    }

    void aDamagedFavouritesFileOpensEmptyAndIsReplaced() {
        const QString path = m_dir.filePath(VyroTVMyFavorites::FileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an archive at all");
        file.close();
        VyroTVMyFavorites store(path);
        QCOMPARE(store.count(), 0);
        store.addFavorite(video(1));
        QVERIFY(store.save());
        // A new store on the same path reads what was saved, so a count of 1 means the unreadable
        // content was replaced and not added to.
        QCOMPARE(VyroTVMyFavorites(path).count(), 1);
    }

    // Ids run from 0 to Capacity + 4, five more than may be kept. Saving drops the five oldest, 0
    // to 4, so "4" is gone and "5" is the oldest left. The store in memory is trimmed too, not
    // just the file.
    void savingTrimsToTheNewestThousand() {
        VyroTVMyFavorites store(m_dir.filePath("trim.db"));
        for (int i = 0; i < VyroTVMyFavorites::Capacity + 5; ++i)
            store.addFavorite(video(i));
        QVERIFY(store.save());
        QCOMPARE(store.count(), VyroTVMyFavorites::Capacity);
        QVERIFY(!store.isFavorited("4"));
        QVERIFY(store.isFavorited("5"));
        // A negative start gives an empty list instead of being moved to 0.
        QCOMPARE(store.getObjectsByStartPos(-1, 5).size(), 0);
        // The request reaches past the end and is cut there: of 1000 entries, positions 998 and
        // 999 remain.
        QCOMPARE(store.getObjectsByStartPos(998, 1200).size(), 2);
    }

    void userPointRule_data() {
        QTest::addColumn<bool>("recordsClicked");
        QTest::addColumn<bool>("favoritesClicked");
        QTest::addColumn<bool>("downloadsClicked");
        QTest::addColumn<bool>("haveRecords");
        QTest::addColumn<bool>("haveFavorites");
        QTest::addColumn<bool>("shown");
        // The dot shows when records are held but not yet clicked, or favourites are held but not
        // yet clicked. An empty kind does not count even if it was not clicked, and unseen
        // downloads alone do not bring the dot up.
        QTest::newRow("all clicked") << true << true << true << true << true << false;
        QTest::newRow("nothing held") << false << false << false << false << false << false;
        QTest::newRow("records new") << false << false << false << true << false << true;
        QTest::newRow("favourites new") << true << false << false << true << true << true;
        QTest::newRow("both clicked, downloads not")
            << true << true << false << true << true << false;
        QTest::newRow("records clicked, no favourites")
            << true << false << false << true << false << false;
    }
    void userPointRule() {
        QFETCH(bool, recordsClicked);
        QFETCH(bool, favoritesClicked);
        QFETCH(bool, downloadsClicked);
        QFETCH(bool, haveRecords);
        QFETCH(bool, haveFavorites);
        QFETCH(bool, shown);
        QCOMPARE(CommUtils::isShowUserPoint(recordsClicked, favoritesClicked, downloadsClicked,
                                            haveRecords, haveFavorites),
                 shown);
    }

    void theStoresAnswerTheirQuestions() {
        // Takes the query away, which must count as having no favourites. The next step connects
        // the favourites store as the source of the answer.
        CommUtils::setUserFavoritesQuery({});
        QVERIFY(!CommUtils::haveUserFavorites());
        VyroTVMyFavorites::answerFavoritesQuery();
        VyroTVMyFavorites::singleton().clear();
        QVERIFY(!CommUtils::haveUserFavorites());
        VyroTVMyFavorites::singleton().addFavorite(video(3));
        QVERIFY(CommUtils::haveUserFavorites());
        // Favourites held and not yet clicked: the dot shows.
        QVERIFY(CommUtils::isShowUserPoint());
        // The favourite is still held, so the dot goes away because of the saved click and not
        // because the store is empty.
        CommUtils::saveUserFavoritesClick();
        QVERIFY(!CommUtils::isShowUserPoint());
        // The singleton outlives this test, so it is left empty for the others.
        VyroTVMyFavorites::singleton().clear();
    }

    void buildersSendTheirRequests_data() {
        QTest::addColumn<BuildOperation>("build");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("params");
        const QVariantMap p{{"page", "2"}};
        QTest::newRow("latest") << BuildOperation([p](QObject *d) {
            // The parameters are captured by value: the function is kept in the test table and
            // called after this data function has returned.
            return PlayRecordLastPlayHistoryOperation::getLastPlayHistoryWithDelegate(d, p);
        }) << "/api/v1/user/lastestPlayHistory"
                                << p;
        QTest::newRow("history") << BuildOperation([p](QObject *d) {
            return PlayRecordPlayHistoryOperation::getPlayHistoryWithDelegate(d, p);
        }) << "/api/v1/user/playHistory"
                                 << p;
        // Takes no parameters, so the function itself fits the table, and the empty map leaves the
        // query loop with nothing to compare.
        QTest::newRow("remove all") << BuildOperation(PlayRecordRemoveAllOperation::getRemoveAllWithDelegate)
                                    << "/api/v1/user/removeAllPlayHistory" << QVariantMap();
        QTest::newRow("favourites") << BuildOperation([p](QObject *d) {
            return UserCenterFavoriteListOperation::getFavoriteListWithDelegate(d, p);
        }) << "/api/v1/user/favoriteList"
                                    << p;
        QTest::newRow("add favourite") << BuildOperation([p](QObject *d) {
            return UserCenterAddFavoriteItemOperation::getAddFavoriteItemWithDelegate(d, p);
        }) << "/api/v1/user/addFavorite"
                                       << p;
        QTest::newRow("remove favourite") << BuildOperation([p](QObject *d) {
            return UserCenterRemoveFavoriteItemOperation::getRemoveFavoriteItemWithDelegate(d, p);
        }) << "/api/v1/user/removeFavorite"
                                          << p;
        QTest::newRow("sync") << BuildOperation([p](QObject *d) {
            return UserCenterSynchronousOperation::getSynchronousWithDelegate(d, p);
        }) << "/api/v1/user/sync"
                              << p;
        // No "v1/" in these two.
        QTest::newRow("records") << BuildOperation(UserPlayRecordConn::buildOperation)
                                 << "/api/user/playHistory" << QVariantMap();
        QTest::newRow("heartbeat")
            << BuildOperation([](QObject *d) {
                   return UserPlayRecordConn::addRecord(d, 42, QStringLiteral("120"), 1);
               })
            << "/api/user/heartbeat"
            << QVariantMap{{"videoId", "42"}, {"playTime", "120"}, {"isEnd", "1"}};
    }
    void buildersSendTheirRequests() {
        QFETCH(BuildOperation, build);
        QFETCH(QString, path);
        QFETCH(QVariantMap, params);
        // Clears earlier requests, so that lastRequest() cannot find one sent by another row.
        m_fake.clearLog();
        CentreRecorder d;
        auto op = build(&d);
        // These requests change or read the account's state on the server, so an answer out of a
        // cache would be wrong or would keep the request from being sent.
        QVERIFY(!op->enableCache());
        QVERIFY(run(op, d).value<ArchivablePtr>());
        const auto sent = m_fake.lastRequest(path);
        QVERIFY2(sent, qPrintable(path));
        QCOMPARE(sent->method, QByteArray("GET"));
        // Compares just the listed parameters; the request may carry common ones besides them,
        // such as osType below.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            QCOMPARE(sent->queryItem(it.key()), it.value().toString());
        QCOMPARE(sent->queryItem("osType"), QString("MacOSX"));
    }

    // The one path that begins with "/" goes to the API server's host, without the base
    // URL's port and path.
    void removingOneItemStartsAtTheHost() {
        // The base here is the fake service's address with its port and "/api"; both are gone from
        // the result. The operation is therefore built and examined but not started, since its
        // request would not reach the fake service.
        QCOMPARE(MacJsonHttpOperation::buildPath(PlayRecordRemoveItemOperation::Path),
                 QString("http://127.0.0.1/v1/user/removePlayHistory"));
        CentreRecorder d;
        auto op = PlayRecordRemoveItemOperation::getRemoveItemWithDelegate(&d, {{"id", "1"}});
        QVERIFY(!op->enableCache());
    }

    void answersMapOntoTheirModels() {
        CentreRecorder d;
        auto history = std::dynamic_pointer_cast<MacJsonData>(
            run(PlayRecordPlayHistoryOperation::getPlayHistoryWithDelegate(&d, {}), d)
                .value<ArchivablePtr>());
        QVERIFY(history);
        const auto groups = history->data().objects<PlayRecordPlayHistory>();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0]->typeName(), QString("电影"));
        const auto items = groups[0]->videos().objects<PlayRecordItem>();
        QCOMPARE(items.size(), 1);
        // The item takes "imgUrl", not "image", which holds "p".
        QCOMPARE(items[0]->imgUrl(), QString("q"));
        QCOMPARE(items[0]->isEnd().integer(), 1);

        CentreRecorder r;
        auto records = std::dynamic_pointer_cast<MacJsonData>(
            run(UserPlayRecordConn::buildOperation(&r), r).value<ArchivablePtr>());
        QVERIFY(records);
        // The same body read into the account's own record models: the group's videos become
        // UserPlayRecordVideo objects, keyed by their id.
        const auto data = records->data().objects<UserPlayRecordData>();
        QCOMPARE(data.size(), 1);
        const auto videos = data[0]->videos().objects<UserPlayRecordVideo>();
        QCOMPARE(videos.size(), 1);
        QCOMPARE(videos[0]->key(), QString("42"));
        QCOMPARE(UserPlayRecordConn::key(), QString("UserPlayRecordConn"));
    }

    void theTabViewsKeepOnlyTheirOwnAnswers() {
        std::unique_ptr<UserCenterPlayRecordView> records(UserCenterPlayRecordView::loadFromNib());
        // Without parameters no request counts as made, so the view still regards the next one as
        // its first.
        records->requestPlayRecordByDictionary(std::nullopt);
        QVERIFY(records->isFirstGetPlayRecord());
        records->requestPlayRecordByDictionary(QVariantMap{{"page", "1"}});
        // The flag is checked after the list has filled, when the answer has been handled.
        QVERIFY(QTest::qWaitFor([&] { return !records->playRecordArr().isEmpty(); }, 10000));
        QVERIFY(!records->isFirstGetPlayRecord());

        std::unique_ptr<UserCenterFavoriteView> favorites(UserCenterFavoriteView::loadFromNib());
        favorites->requestFavoriteListByDictionary(QVariantMap{});
        favorites->requestSysByDictionary(QVariantMap{});
        favorites->requestAddFavoriteItemByDictionary(std::nullopt);
        // Two answers are expected from three calls, because adding a favourite without parameters
        // sends nothing. Waiting for both makes sure that the empty list checked next is the
        // result of handling them and not of checking too early.
        QVERIFY(QTest::qWaitFor([&] { return favorites->handledAnswers() == 2; }, 10000));
        QVERIFY(favorites->favoriteListArr().isEmpty());
    }

    void theUserCentreSwitchesTabs() {
        BackRecorder access;
        // The access is a local object, so the shared pointer is reset at the end of the test,
        // before the object goes away.
        MainWindowAccess::setShared(&access);
        auto centre = CocoaBaseViewController::create<UserCenterViewController>();
        // Asking for the view builds it; the two tab views fetched next exist from then on.
        centre->view();
        auto *records = centre->userCenterPlayRecordView();
        auto *favorites = centre->userCenterFavoriteView();
        QVERIFY(records && favorites);
        // Before the first click both tab views are unhidden, although the frame already marks the
        // play records. From the first click on, one of the two is hidden.
        QVERIFY(!records->isHidden() && !favorites->isHidden());
        QVERIFY(!centre->playRecordBtnFrame()->isHidden());
        QVERIFY(centre->favoriteBtnFrame()->isHidden() && centre->backBtnFrame()->isHidden());

        centre->clickPlayRecord();
        QVERIFY(favorites->isHidden() && !records->isHidden());
        centre->clickFavorite();
        QVERIFY(records->isHidden() && !favorites->isHidden());
        QVERIFY(!centre->favoriteBtnFrame()->isHidden());
        QVERIFY(centre->playRecordBtnFrame()->isHidden());
        centre->clickBack();
        // Going back moves the mark to the back button and asks the main window once; the centre
        // does not close itself here.
        QVERIFY(!centre->backBtnFrame()->isHidden());
        QVERIFY(centre->favoriteBtnFrame()->isHidden());
        QCOMPARE(access.backs, 1);
        MainWindowAccess::setShared(nullptr);
    }
};

VYRO_TEST_MAIN(TestUserCenter)
#include "tst_usercenter.moc"
