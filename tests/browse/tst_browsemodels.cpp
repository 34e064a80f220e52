// Channel lists, template answers with nested sub-entries, the row-type table and the
// escaping of picture addresses.
#include "browse/ChannelData.h"
#include "browse/ChannelMinor.h"
#include "browse/PosterPictureView.h"
#include "browse/Template.h"
#include "browse/TemplateData.h"
#include "browse/TemplateItem.h"
#include "browse/TemplateRowTypes.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

class TestBrowseModels : public QObject {
    Q_OBJECT
private slots:
    void channelListMapsKnownKeysAndReadsMissingTypeAsZero() {
        const QByteArray json = R"({"err_code":200,"err_msg":"ok","data":[
            {"type":1,"channelId":12,"channelName":"电影","iconUrl":"a","iconSelectUrl":"b","extra":9},
            {"channelId":3,"channelName":"推荐"}]})";
        const auto result = ChannelMinor::restObjectMapping()->mapData(json);
        const auto answer = result.as<ChannelMinor>();
        QVERIFY(answer);
        QVERIFY(answer->isValid());
        const auto items = answer->items();
        QCOMPARE(items->count(), 2);
        const auto first = items->objectAt<ChannelData>(0);
        QCOMPARE(first->type().integer(), 1);
        QCOMPARE(first->channelId().integer(), 12);
        QCOMPARE(first->channelName(), QStringLiteral("电影"));
        QCOMPARE(first->iconSelectUrl(), QStringLiteral("b"));
        QVERIFY(first->valueForKey(QStringLiteral("extra")).isNull());
        const auto second = items->objectAt<ChannelData>(1);
        QVERIFY(second->type().isNull());
        QCOMPARE(second->type().integer(), 0);
        QVERIFY(!items->objectAt<ChannelData>(2));
    }

    void emptyChannelListIsAnEmptyList() {
        const auto answer = ChannelMinor::restObjectMapping()
                                ->mapData(R"({"err_code":200,"err_msg":"","data":[]})")
                                .as<ChannelMinor>();
        QVERIFY(answer && answer->items());
        QCOMPARE(answer->items()->count(), 0);
        QVERIFY(answer->items()->objectAtIndex(0).isNull());
    }

    // Sub-entries are full items, to any depth, and survive the answer cache's archive.
    void templateRowsKeepNestedSubEntriesThroughTheArchive() {
        const QByteArray json = R"({"err_code":200,"err_msg":"","data":[
            {"type":"Title","templateData":[{"name":"片单","commonId":5,"jumpType":"videolibrary",
              "ext":[{"name":"链接","commonId":123,"jumpType":"VideoPlayer",
                      "ext":[{"name":"更深","bgcolor":"ff8000"}]}]}]}]})";
        const auto mapped = Template::restObjectMapping()->mapData(json).as<Template>();
        QVERIFY(mapped);
        const QByteArray archived =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(mapped)));
        const auto answer = std::dynamic_pointer_cast<Template>(
            KeyedArchiver::unarchiveObjectWithData(archived).value<ArchivablePtr>());
        QVERIFY(answer);
        const auto row = answer->items()->objectAt<TemplateItem>(0);
        QCOMPARE(row->type(), QStringLiteral("Title"));
        const auto item = row->templateData().safeList()->objectAt<TemplateData>(0);
        QCOMPARE(item->jumpType(), QStringLiteral("videolibrary"));
        const auto link = item->ext().safeList()->objectAt<TemplateData>(0);
        QCOMPARE(link->commonId().integer(), 123);
        const auto deeper = link->ext().safeList()->objectAt<TemplateData>(0);
        QCOMPARE(deeper->bgcolor(), QStringLiteral("ff8000"));
    }

    void rowTypesIgnoreCaseAndUnknownTypesHaveNoEntry_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<double>("height");
        QTest::newRow("smallhorizontal") << "smallhorizontal"
                                         << "FourHorizontalCell" << 163.0;
        QTest::newRow("upper case") << "SMALLHORIZONTAL"
                                    << "FourHorizontalCell" << 163.0;
        QTest::newRow("smallvertical") << "smallVertical"
                                       << "FourVerticalCell" << 350.0;
        QTest::newRow("largehorizontal") << "largehorizontal"
                                         << "DoubleHorizontalCell" << 288.0;
        QTest::newRow("three") << "largehorizontalandsmallvertical"
                               << "ThreeItemCell" << 327.0;
        QTest::newRow("five") << "largehorizontalandtworowsmallhorizontal"
                              << "FiveItemCell" << 327.0;
        QTest::newRow("round") << "smallround"
                               << "CircleCell" << 143.0;
        QTest::newRow("back") << "smallhorizontalwithbackgroundtitle"
                              << "FourHorizontalBackCell" << 180.0;
        QTest::newRow("desc") << "smallhorizontalwithdesc"
                              << "FourHorizontalDescCell" << 259.0;
        QTest::newRow("headline") << "largehorizontalwithheadline"
                                  << "DoubleHorizontalBackCell" << 317.0;
        QTest::newRow("square") << "smallsquare"
                                << "FiveSquareBackCell" << 229.0;
        QTest::newRow("banner") << "Banner"
                                << "CoverFlowCell" << 355.0;
        QTest::newRow("title") << "title"
                               << "TitleCell" << 68.0;
        QTest::newRow("group four") << "onepicgroupwithfourheadline"
                                    << "DoubleHorizontalGroupCell" << 199.0;
        QTest::newRow("group vertical") << "onepicgroupwithverticalheadline"
                                        << "FourHorizontalGroupCell" << 423.0;
    }
    void rowTypesIgnoreCaseAndUnknownTypesHaveNoEntry() {
        QFETCH(QString, type);
        QFETCH(QString, className);
        QFETCH(double, height);
        const auto entry = TemplateRowTypes::entryForType(type);
        QVERIFY(entry);
        QCOMPARE(entry->className, className);
        QCOMPARE(entry->height, height);
        QVERIFY(entry->dequeue);
        QVERIFY(!TemplateRowTypes::entryForType(QStringLiteral("smallhorizontalx")));
        QVERIFY(!TemplateRowTypes::entryForType(QString()));
    }

    void pictureAddressesAreEscapedOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "http://h/p/a.jpg" << QByteArray("http://h/p/a.jpg");
        QTest::newRow("space") << "http://h/p/a b.jpg" << QByteArray("http://h/p/a%20b.jpg");
        QTest::newRow("chinese") << "http://h/海报.jpg"
                                 << QByteArray("http://h/%E6%B5%B7%E6%8A%A5.jpg");
        QTest::newRow("already escaped")
            << "http://h/a%20b%2Fc.jpg" << QByteArray("http://h/a%20b%2Fc.jpg");
        QTest::newRow("stray percent") << "http://h/100%.jpg" << QByteArray("http://h/100%25.jpg");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void pictureAddressesAreEscapedOnce() {
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        QCOMPARE(PosterPictureView::escapedURL(text).toEncoded(), sent);
    }
};

VYRO_TEST_MAIN(TestBrowseModels)
#include "tst_browsemodels.moc"
