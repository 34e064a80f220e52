// Channel lists, template answers with nested sub-entries, tree pages, the row-type table
// and the escaping of picture addresses.
#include "browse/ChannelData.h"
#include "browse/ChannelMajor.h"
#include "browse/ChannelMinor.h"
#include "browse/PosterPictureView.h"
#include "browse/Template.h"
#include "browse/TemplateData.h"
#include "browse/TemplateItem.h"
#include "browse/TemplateRowTypes.h"
#include "browse/Tree.h"
#include "browse/TreeData.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

#include <functional>

// A channel list endpoint: how its answer maps and how its operation is built.
struct ChannelList {
    // Gives null when the answer cannot be mapped or is not valid. A valid answer without entries
    // gives a list of count 0, so callers can tell the two apart.
    std::function<std::shared_ptr<LHSafeMutableArray>(const QByteArray &)> items;
    // Only builds the operation; the test reads its settings and does not start it.
    std::function<std::shared_ptr<MacJsonHttpOperation>()> build;

    // Ties both functions to one answer class, so a single test body serves both endpoints. T must
    // offer restObjectMapping(), buildOperation(), isValid() and items(). The lambdas capture
    // nothing, so the struct can be copied freely into the test table.
    template <class T> static ChannelList of() {
        return {[](const QByteArray &json) -> std::shared_ptr<LHSafeMutableArray> {
                    // The type of the mapping's result depends on T, so the template keyword is
                    // needed for the compiler to read as<T> as a member template.
                    const auto answer = T::restObjectMapping()->mapData(json).template as<T>();
                    return answer && answer->isValid() ? answer->items() : nullptr;
                },
                [] { return T::buildOperation(nullptr); }};
    }
};
// Needed for a ChannelList to be a column of the test table.
Q_DECLARE_METATYPE(ChannelList)

class TestBrowseModels : public QObject {
    Q_OBJECT
private slots:
    // The bar's short list and the panel's full list: the same entries, each from its own
    // endpoint with the answer cache on.
    void channelListsMapKnownKeysAndReadMissingTypeAsZero_data() {
        QTest::addColumn<ChannelList>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("minor") << ChannelList::of<ChannelMinor>() << "v1/channel/getMinorList";
        QTest::newRow("major") << ChannelList::of<ChannelMajor>() << "v1/channel/getMajorList";
    }
    void channelListsMapKnownKeysAndReadMissingTypeAsZero() {
        QFETCH(ChannelList, kind);
        QFETCH(QString, path);
        // The first entry has all the known keys and one unknown, the second lacks the type and
        // both icons, so one answer covers extra and missing keys.
        const QByteArray json = R"({"err_code":200,"err_msg":"ok","data":[
            {"type":1,"channelId":12,"channelName":"电影","iconUrl":"a","iconSelectUrl":"b","extra":9},
            {"channelId":3,"channelName":"推荐"}]})";
        const auto items = kind.items(json);
        QVERIFY(items);
        QCOMPARE(items->count(), 2);
        const auto first = items->objectAt<ChannelData>(0);
        QCOMPARE(first->type().integer(), 1);
        QCOMPARE(first->channelId().integer(), 12);
        QCOMPARE(first->channelName(), QStringLiteral("电影"));
        QCOMPARE(first->iconUrl(), QStringLiteral("a"));
        QCOMPARE(first->iconSelectUrl(), QStringLiteral("b"));
        // Unknown keys are dropped in mapping and read back as null.
        QVERIFY(first->valueForKey(QStringLiteral("extra")).isNull());
        const auto second = items->objectAt<ChannelData>(1);
        // A missing type is null and still reads as 0. Code that must tell "absent" from a real 0
        // has to ask isNull() first.
        QVERIFY(second->type().isNull());
        QCOMPARE(second->type().integer(), 0);
        // One past the last entry gives null, so reading beyond the end is defined.
        QVERIFY(!items->objectAt<ChannelData>(2));

        // No entries is still a valid answer: a list comes back, and its index 0 reads as null.
        const auto empty = kind.items(R"({"err_code":200,"err_msg":"","data":[]})");
        QVERIFY(empty);
        QCOMPARE(empty->count(), 0);
        QVERIFY(empty->objectAtIndex(0).isNull());

        const auto operation = kind.build();
        QCOMPARE(operation->method(), QStringLiteral("GET"));
        QVERIFY2(operation->urlString().section('?', 0, 0).endsWith(path),
                 qPrintable(operation->urlString()));
        QVERIFY(operation->enableCache());
    }

    // The client's own fields of a node never come from an answer.
    void treePagesMapNodesButNotTheClientsFields() {
        // The first node also carries children, pageCount and isEnd, which the client keeps for
        // itself, with values that differ from the unset ones, so a wrongly mapped field shows at
        // once. The second has little more than a path, and its icon is a string where a list
        // belongs.
        const QByteArray json = R"({"err_code":200,"err_msg":"","data":[
            {"type":"double","jumpType":"liveplayer","nodePath":"1-2","nodeName":"a","nodeDesc":"b",
             "videoId":7,"cameraId":4,"icon":["u1","u2"],"isExpandable":true,
             "children":[{"nodePath":"x"}],"pageCount":5,"isEnd":true},
            {"nodePath":"1-3","icon":"not a list"}]})";
        const auto page = Tree::restObjectMapping()->mapData(json).as<Tree>();
        QVERIFY(page);
        QCOMPARE(page->items()->count(), 2);
        const auto node = page->items()->objectAt<TreeData>(0);
        QCOMPARE(node->nodeDesc(), QStringLiteral("b"));
        QCOMPARE(node->cameraId().integer(), 4);
        QCOMPARE(node->iconUrls(), (QStringList{"u1", "u2"}));
        QVERIFY(node->expandable());
        QVERIFY(!node->isGroup());
        // The answer had one child, a page count of 5 and an end flag; none of them may reach the
        // node.
        QVERIFY(!node->childList());
        QCOMPARE(node->pageCount(), 0);
        QVERIFY(!node->isEnd());
        const auto bare = page->items()->objectAt<TreeData>(1);
        // An icon of the wrong kind becomes an empty list and costs neither the node nor the page.
        QVERIFY(bare->iconUrls().isEmpty());
        QVERIFY(!bare->expandable());
        // Without type and jumpType the node counts as a group; the first node, which has both,
        // does not.
        QVERIFY(bare->isGroup());
    }

    // Sub-entries are full items, to any depth, and survive the answer cache's archive.
    void templateRowsKeepNestedSubEntriesThroughTheArchive() {
        // One row holds an item, that item a link, and the link a further entry. Only the
        // innermost has a bgcolor, so finding it at the end proves that the whole depth survived.
        const QByteArray json = R"({"err_code":200,"err_msg":"","data":[
            {"type":"Title","templateData":[{"name":"片单","commonId":5,"jumpType":"videolibrary",
              "ext":[{"name":"链接","commonId":123,"jumpType":"VideoPlayer",
                      "ext":[{"name":"更深","bgcolor":"ff8000"}]}]}]}]})";
        const auto mapped = Template::restObjectMapping()->mapData(json).as<Template>();
        QVERIFY(mapped);
        // The answer is archived through the common base pointer, so it has to be cast back to
        // Template afterwards. The cast gives null if another class comes out, which the check
        // after it catches.
        const QByteArray archived =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(mapped)));
        const auto answer = std::dynamic_pointer_cast<Template>(
            KeyedArchiver::unarchiveObjectWithData(archived).value<ArchivablePtr>());
        QVERIFY(answer);
        // From here on only the unarchived answer is read, not the mapped one, so a field lost in
        // the archive cannot go unnoticed.
        const auto row = answer->items()->objectAt<TemplateItem>(0);
        QCOMPARE(row->type(), QStringLiteral("Title"));
        const auto item = row->templateData().safeList()->objectAt<TemplateData>(0);
        QCOMPARE(item->jumpType(), QStringLiteral("videolibrary"));
        // The same accessors serve at each level, because a sub-entry is a TemplateData like the
        // item that holds it.
        const auto link = item->ext().safeList()->objectAt<TemplateData>(0);
        QCOMPARE(link->commonId().integer(), 123);
        const auto deeper = link->ext().safeList()->objectAt<TemplateData>(0);
        QCOMPARE(deeper->bgcolor(), QStringLiteral("ff8000"));
    }

    // A row gives the type as the service may spell it, the class name of its cell and the row
    // height. Mixed spellings such as "SMALLHORIZONTAL", "smallVertical" and "Banner" stand among
    // the lower-case ones to cover case.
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
        // The height must agree with CoverFlowCell::height(), which the banner cell's own test
        // fixes at 355 too.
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
        // Checked first because the lines below dereference the entry.
        QVERIFY(entry);
        QCOMPARE(entry->className, className);
        QCOMPARE(entry->height, height);
        QVERIFY(entry->dequeue);
        // One letter too many must find nothing, so the whole name has to match. This matters
        // because "smallhorizontal" is itself the beginning of other known types such as
        // "smallhorizontalwithdesc".
        QVERIFY(!TemplateRowTypes::entryForType(QStringLiteral("smallhorizontalx")));
        QVERIFY(!TemplateRowTypes::entryForType(QString()));
    }

    void pictureAddressesAreEscapedOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "http://h/p/a.jpg" << QByteArray("http://h/p/a.jpg");
        QTest::newRow("space") << "http://h/p/a b.jpg" << QByteArray("http://h/p/a%20b.jpg");
        // Each character outside ASCII is escaped as its UTF-8 bytes, three for each of these two.
        QTest::newRow("chinese") << "http://h/海报.jpg"
                                 << QByteArray("http://h/%E6%B5%B7%E6%8A%A5.jpg");
        // Existing escapes stay as they are. %2F in particular must not turn into a slash, which
        // would change the path.
        QTest::newRow("already escaped")
            << "http://h/a%20b%2Fc.jpg" << QByteArray("http://h/a%20b%2Fc.jpg");
        // The characters after this percent sign are not two hex digits, so it is no escape and
        // becomes %25 itself.
        QTest::newRow("stray percent") << "http://h/100%.jpg" << QByteArray("http://h/100%25.jpg");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void pictureAddressesAreEscapedOnce() {
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        // toEncoded() gives the bytes that would be sent, whereas toString() may show some escapes
        // decoded and hide a difference.
        QCOMPARE(PosterPictureView::escapedURL(text).toEncoded(), sent);
    }
};

VYRO_TEST_MAIN(TestBrowseModels)
#include "tst_browsemodels.moc"
