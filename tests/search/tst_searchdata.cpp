/*
 * Feeds literal JSON bodies through the mapping tables of the search operations and models, then
 * reads the values back through their typed accessors. A list-valued field becomes typed objects
 * when a test asks for them with objects<T>(), so nested lists are checked level by level: the
 * answer, its programmes, then their videos. The last test needs no JSON and drives a buffer of
 * searched words with a small step language. The tests share no mutable state, since each maps its
 * own body or builds its own buffer.
 */
#include "search/SearchViewAutoComplete.h"
#include "search/SearchViewAutoCompleteItem.h"
#include "search/SearchViewAutoCompleteOperation.h"
#include "search/SearchViewFilterItem.h"
#include "search/SearchViewFilters.h"
#include "search/SearchViewHotWords.h"
#include "search/SearchViewHotWordsOperation.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchViewResultOther.h"
#include "search/SearchViewResultOtherTemplateData.h"
#include "search/SearchViewResultRelate.h"
#include "search/SearchViewResultRelateItem.h"
#include "search/SearchWordBuffer.h"

#include <QCoreApplication>
#include <QTest>

#include "support/TempHome.h"

namespace {
// Uses the mapping table that T itself supplies. A failed mapping is logged with its error text
// and does not stop the test here, so callers must check the returned pointer before they use it.
template <class T> std::shared_ptr<T> answer(const QByteArray &body) {
    const MappingResult r = T::restObjectMapping()->mapData(body);
    if (r.failed())
        qWarning("%s", qPrintable(r.error));
    return r.as<T>();
}

// The first programme carries "unknownKey", so the test also covers a key that none of its checks
// reads. The second video leaves out "seriescount", "publishTime" and "icon" to cover missing
// fields. Video ids come in two forms: a number under "videos" and a string under "templateData".
const QByteArray ResultFixture = R"({
  "err_code": 200, "err_msg": "ok",
  "data": {
    "hasRelatedVideo": 1, "total": 37,
    "relatedVideos": [{
      "templateType": "tv", "productyear": "2015", "channelType": "电视剧", "player": "甲, 乙",
      "director": "丙", "area": "内地", "title": "山河", "desc": "简介", "videoType": "2",
      "channelId": 4, "imgUrl": "img/1.jpg", "playCount": "12万", "playerPrefix": "主演",
      "playerStr": "x", "unknownKey": true,
      "videos": [{"videoId": 1001, "title": "第1集", "seriescount": 40, "publishTime": "2015-01-01",
                  "icon": "new"},
                 {"videoId": 1002, "title": "第2集"}]
    }],
    "otherVideos": [{"type": "4v", "templateData": [
      {"name": "其他", "jumpType": "1", "picUrl": "p.jpg", "icon": "", "tag": "t", "desc": "d",
       "duration": "01:00", "videoId": "2001"}]}],
    "filters": [{"filterType": "year", "filterName": "年份",
                 "filterItems": [{"itemId": "0", "itemName": "全部"}, {"itemId": "2015", "itemName": "2015"}]}]
  }
})";
} // namespace

class TestSearchData : public QObject {
    Q_OBJECT
private slots:
    void aSearchResultMapsIntoItsModels() {
        auto op = answer<SearchViewResultOperation>(ResultFixture);
        QVERIFY(op);
        QVERIFY(op->isValid());
        auto result = op->data().object<SearchViewResult>();
        QVERIFY(result);
        QCOMPARE(result->total().integer(), 37);

        const auto relates = result->relatedVideos().objects<SearchViewResultRelate>();
        QCOMPARE(relates.size(), 1);
        QCOMPARE(relates[0]->templateType(), QString("tv"));
        QCOMPARE(relates[0]->player(), QString("甲, 乙"));
        QCOMPARE(relates[0]->playCount(), QString("12万"));
        QCOMPARE(relates[0]->channelId().integer(), 4);
        const auto videos = relates[0]->videos().objects<SearchViewResultRelateItem>();
        QCOMPARE(videos.size(), 2);
        QCOMPARE(videos[0]->videoId().integer(), 1001);
        QCOMPARE(videos[0]->seriescount().integer(), 40);
        QCOMPARE(videos[1]->title(), QString("第2集"));
        // The second video has no "icon" key, and a missing text field must read as a null string.
        QVERIFY(videos[1]->icon().isNull());

        const auto others = result->otherVideos().objects<SearchViewResultOther>();
        QCOMPARE(others.size(), 1);
        QCOMPARE(others[0]->type(), QString("4v"));
        const auto posters = others[0]->templateData().objects<SearchViewResultOtherTemplateData>();
        QCOMPARE(posters.size(), 1);
        QCOMPARE(posters[0]->name(), QString("其他"));
        QCOMPARE(posters[0]->picUrl(), QString("p.jpg"));
        // This id is a string in the JSON and is compared as text, unlike the numeric id of a
        // related video, which is read with integer().
        QCOMPARE(posters[0]->videoId(), QString("2001"));

        const auto filters = result->filters().objects<SearchViewFilters>();
        QCOMPARE(filters.size(), 1);
        QCOMPARE(filters[0]->filterName(), QString("年份"));
        const auto items = filters[0]->filterItems().objects<SearchViewFilterItem>();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->itemId(), QString("2015"));
        QCOMPARE(items[0]->itemName(), QString("全部"));
    }

    void aResultWithoutListsHasNone() {
        // The body has neither "err_msg" nor any list. Counting a missing list must give 0, so a
        // caller needs no separate check for its presence.
        auto op = answer<SearchViewResultOperation>(R"({"err_code": 200, "data": {"total": 0}})");
        QVERIFY(op);
        auto result = op->data().object<SearchViewResult>();
        QVERIFY(result);
        QCOMPARE(result->relatedVideos().count(), 0);
        QCOMPARE(result->otherVideos().count(), 0);
        QCOMPARE(result->filters().count(), 0);
    }

    void autoCompleteSuggestions_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("two") << QByteArray(R"({"err_code": 200, "data": [
            {"videoId": 5, "title": "山"}, {"videoId": 6, "title": "山河"}]})")
                             << QStringList{"山", "山河"};
        QTest::newRow("empty list")
            << QByteArray(R"({"err_code": 200, "data": []})") << QStringList{};
        QTest::newRow("no data") << QByteArray(R"({"err_code": 200})") << QStringList{};
        // An object where a list belongs must give no items at all; treating it as a single item
        // would yield the title "x".
        QTest::newRow("data not a list")
            << QByteArray(R"({"err_code": 200, "data": {"title": "x"}})") << QStringList{};
    }
    void autoCompleteSuggestions() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        auto op = answer<SearchViewAutoCompleteOperation>(body);
        // All four rows must map, including those where "data" is missing or has the wrong shape.
        // The difference shows only in the list of titles.
        QVERIFY(op);
        QStringList got;
        for (const auto &item : op->data().objects<SearchViewAutoCompleteItem>())
            got << item->title();
        QCOMPARE(got, titles);
    }

    void hotWordsKeepTheirListAsItCame() {
        auto op = answer<SearchViewHotWordsOperation>(
            R"({"err_code": 200, "err_msg": "", "data": ["一", "二", "三"]})");
        QVERIFY(op);
        QVERIFY(op->isValid());
        // The entries are bare strings rather than objects, so they are read with texts(), and
        // their order must survive.
        QCOMPARE(op->data().texts(), QStringList({"一", "二", "三"}));
    }

    // The object forms: the hot words as one text; the suggestions as a list under their
    // own key, where an object that also carries an envelope key does not map (the class
    // has no property for it), without a crash.
    void hotWordsObjectKeepsItsText() {
        const MappingResult r =
            SearchViewHotWords::restObjectMapping()->mapData(R"({"hotwordsArr": "一,二"})");
        QVERIFY2(!r.failed(), qPrintable(r.error));
        QCOMPARE(r.as<SearchViewHotWords>()->hotwordsArr(), QString("一,二"));
    }
    void autoCompleteObjectListsItsSuggestions() {
        const auto table = SearchViewAutoComplete::restObjectMapping();
        const MappingResult r = table->mapData(R"({"autoCompleteArr": [
            {"videoId": 5, "title": "山"}, {"videoId": 6, "title": "山河"}]})");
        QVERIFY2(!r.failed(), qPrintable(r.error));
        const auto items =
            r.as<SearchViewAutoComplete>()->autoCompleteArr().objects<SearchViewAutoCompleteItem>();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->title(), QString("山河"));
        QCOMPARE(items[1]->videoId().integer(), 6);

        const MappingResult enveloped =
            table->mapData(R"({"err_code": 200, "autoCompleteArr": []})");
        // The list key is valid here too, so "err_code" alone makes the mapping fail. A failed
        // mapping must leave no half-filled object behind.
        QVERIFY(enveloped.failed());
        QVERIFY(!enveloped.object);
    }

    // Each row: the operations ("+w" pushes w, "-" pops and must give the word after
    // "=", "-=" gives none), then the stack left.
    void wordBackStack_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("paging repeats add nothing")
            << QStringList{"+a", "+b", "+b"} << QStringList{"a", "b"};
        // Popping drops the current word and returns the one below it, which stays on the stack.
        // From a, b, c the pop removes c and gives b; searching b again then matches the top and
        // adds nothing, leaving a, b.
        QTest::newRow("back then search again")
            << QStringList{"+a", "+b", "+c", "-=b", "+b"} << QStringList{"a", "b"};
        QTest::newRow("back from the only word") << QStringList{"+a", "-="} << QStringList{};
        QTest::newRow("back on nothing") << QStringList{"-="} << QStringList{};
        QTest::newRow("same word not in a row")
            << QStringList{"+a", "+b", "+a"} << QStringList{"a", "b", "a"};
        // Pushes w0 to w10. The eleventh push drops the oldest word, w0, so w1 to w10 remain.
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven << QStringLiteral("+w%1").arg(i);
        QStringList lastTen;
        for (int i = 1; i < 11; ++i)
            lastTen << QStringLiteral("w%1").arg(i);
        QTest::newRow("eleven keep the last ten") << eleven << lastTen;
    }
    void wordBackStack() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, left);
        SearchWordBuffer buffer;
        for (const QString &step : steps) {
            if (step.startsWith('+')) {
                buffer.pushSearchWord(step.mid(1));
            } else {
                // Skips the two characters "-=", so "-=b" expects b, and a bare "-=" leaves an
                // empty string that stands for no word.
                const QString expected = step.mid(2);
                const QString got = buffer.popSearchWord();
                // Nullness is checked on its own because Qt treats a null and an empty QString as
                // equal, so the comparison below could not tell them apart.
                QCOMPARE(got.isNull(), expected.isEmpty());
                QCOMPARE(got, expected.isEmpty() ? QString() : expected);
            }
        }
        QCOMPARE(buffer.words(), left);
        // Pushing a null word must leave the stack as it was.
        buffer.pushSearchWord(QString());
        QCOMPARE(buffer.words(), left);
    }
};

VYRO_TEST_MAIN_CORE(TestSearchData)
#include "tst_searchdata.moc"
