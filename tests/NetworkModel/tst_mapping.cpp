/*
 * Tests how JSON answers become model objects. The small model classes at the top are the
 * fixtures: Cell and Row write their own tables in makeObjectMapping(), the others take tables
 * derived from their declared properties. A typical test builds JSON with json(), sends it through
 * mapped() or straight to mapData(), then compares getters, valueForKey() or toDictionary() with
 * the input. Automatic tables are built once per process, so tests share them, and the thread test
 * therefore needs classes of its own. The last test follows the same declared properties through
 * the keyed archive.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"
#include "NetworkModel/Classes/deprecated/mapping/RestAutoMappingUtils.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>

#include "JsonTestSupport.h"
#include "support/TempHome.h"

// ---- Sample model classes -----------------------------------------------------------

class Poster : public MacRestAutoMappingObject {
    // Serves both as the nested type of a channel's poster and, through Row, as an element table
    // with no "" entry, which is why a bare list inside a list of posters is skipped.
    VYRO_MODEL(Poster, MacRestAutoMappingObject)
    VYRO_TEXT(url, setUrl)
    VYRO_NUMBER(width, setWidth)
};
VYRO_MODEL_IMPL(Poster)

// The element class that a list named "videoItems" looks for.
class Videoitem : public MacRestAutoMappingObject {
    // The list's final "s" is dropped to get this name. Renaming the class would leave videoItems
    // plain, with no element class, as tags is.
    VYRO_MODEL(Videoitem, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_NUMBER(duration, setDuration)
};
VYRO_MODEL_IMPL(Videoitem)

class Channel : public MacRestAutoMappingObject {
    // One class covers text, list, object, flag, integer and untyped values. "tags" and
    // "videoItems" are declared alike; whether a matching element class exists decides that one
    // stays plain and the other becomes nested.
    VYRO_MODEL(Channel, MacRestAutoMappingObject)
    VYRO_TEXT(title, setTitle)
    VYRO_LIST(videoItems, setVideoItems)
    VYRO_OBJECT(Poster, poster, setPoster)
    VYRO_LIST(tags, setTags)
    VYRO_FLAG(isOver, setIsOver)
    VYRO_INTEGER(pageCount, setPageCount)
    VYRO_ANY(extra, setExtra)
};
VYRO_MODEL_IMPL(Channel)

class SpecialChannel : public Channel {
    // channelId also ends in "id", but this class has no trimId() hook, so its key stays
    // "channelId". The archive test leaves this property unset on purpose.
    VYRO_MODEL(SpecialChannel, Channel)
    VYRO_TEXT(badge, setBadge)
    VYRO_TEXT(channelId, setChannelId)
};
VYRO_MODEL_IMPL(SpecialChannel)

class TrimmedItem : public MacRestAutoMappingObject {
    VYRO_MODEL(TrimmedItem, MacRestAutoMappingObject)
    VYRO_TEXT(videoId, setVideoId)
    VYRO_TEXT(d, setD)
    VYRO_TEXT(name, setName)

public:
    // The hook changes the key in the table, not the property: the entry under "id" still points
    // to videoId.
    static bool trimId() { return true; }
};
VYRO_MODEL_IMPL(TrimmedItem)

class Messages : public MacRestAutoMappingObject {
    VYRO_MODEL(Messages, MacRestAutoMappingObject)
    VYRO_LIST(messages, setMessages)

public:
    // With this hook the single list property is keyed "" instead of "messages". Such an entry
    // takes a bare JSON list; Cell sets up the same kind by hand.
    static bool onePropertyAsEmptyMapping() { return true; }
};
VYRO_MODEL_IMPL(Messages)

// A tree: its list of children is of its own class.
class Node : public MacRestAutoMappingObject {
    // "nodes" leads to the name "Node", this very class, so the finished table holds itself as the
    // child of "nodes". Code that insisted on a complete child table before finishing the parent
    // would not end here.
    VYRO_MODEL(Node, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_LIST(nodes, setNodes)
};
VYRO_MODEL_IMPL(Node)

// Hand-written tables.
class Cell : public MacRestAutoMappingObject {
    VYRO_MODEL(Cell, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_LIST(values, setValues)

public:
    // restObjectMapping() hands out the table built here, with keys chosen by hand instead of
    // derived from the property names.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        auto table = RestObjectMapping::mappingWithClass(self);
        table->mapOneProperty("name");
        // The empty key stands for the list itself: given ["v1", "v2"] where an object is
        // expected, the table makes a Cell whose values hold both texts and whose name stays null.
        table->mapManyKey("", "values");
        return table;
    }
};
VYRO_MODEL_IMPL(Cell)

class Row : public MacRestAutoMappingObject {
    VYRO_MODEL(Row, MacRestAutoMappingObject)
    VYRO_TEXT(videoId, setVideoId)
    VYRO_TEXT(title, setTitle)
    VYRO_LIST(cells, setCells)
    VYRO_LIST(bareCells, setBareCells)
    VYRO_ANY(data, setData)
    VYRO_FLAG(enabled, setEnabled)

public:
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        auto table = RestObjectMapping::mappingWithClass(self);
        // Pairs here run from property to key, so {"videoId", "id"} reads the key "id" into
        // videoId. The pair with the null property ends the list: neither "ignored" nor the
        // "later" after it gets an entry. A pair moved behind it would be dropped without a
        // message.
        table->mapOnePropertiesToKeys(
            {{"videoId", "id"}, {"title", "name"}, {QString(), "ignored"}, {"data", "later"}});
        // The two lists differ in their child tables. Cell's has a "" entry and Poster's has none,
        // so the same mixed input gives three cells but two bare cells.
        table->connectMany("cells", Cell::restObjectMapping(), "cells");
        table->connectMany("bareCells", Poster::restObjectMapping(), "bareCells");
        // Here the pairs run the other way, from key to property. "first" and "second" share the
        // property data with "many" below, so when an answer holds several of them the later key
        // in the object's order decides, unless it brings a null to a one-valued entry.
        table->mapOneKeysToProperties(
            {{"first", "data"}, {"second", "data"}, {"enabled", "enabled"}});
        table->mapManyKey("many", "data");
        // Declaring an entry for a property the class lacks does not fail here. The error comes
        // when an answer contains the key "broken"; answers without it map normally.
        table->mapOneKey("broken", "notDeclared");
        return table;
    }
};
VYRO_MODEL_IMPL(Row)

// Used by one test only, so that its table is first asked for from many threads at once.
class Raceitem : public MacRestAutoMappingObject {
    VYRO_MODEL(Raceitem, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
};
VYRO_MODEL_IMPL(Raceitem)

class RaceList : public MacRestAutoMappingObject {
    // Asking for this table leads, through "raceItems" and the name "Raceitem", to the other one,
    // so a single request has to build two tables.
    VYRO_MODEL(RaceList, MacRestAutoMappingObject)
    VYRO_LIST(raceItems, setRaceitems)
};
VYRO_MODEL_IMPL(RaceList)

namespace {
// A malformed fixture stops the whole run, because it would otherwise pass as an empty object.
// Text whose top level is a list parses without error yet also gives an empty object, so fixtures
// have to be objects.
QJsonObject json(const char *text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text);
    return doc.object();
}

// Maps `object` as an answer is mapped: its bytes parsed, then mapped.
template <class T> std::shared_ptr<T> mapped(const QJsonObject &object) {
    // QJsonObject has already sorted the keys by the time the bytes are written, so the order in a
    // fixture's text does not reach the mapper.
    const MappingResult result =
        T::restObjectMapping()->mapData(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The failure is just logged here; the message explains the check or comparison that then
    // fails in the test.
    if (result.failed())
        qWarning("mapping failed: %s", qPrintable(result.error));
    return result.as<T>();
}
} // namespace

class TestMapping : public QObject {
    Q_OBJECT
private slots:
    void declaredPropertiesOwnFirstThenBases() {
        // The order matters beyond this test: the archive writes properties in it, own ones before
        // those of the base.
        QCOMPARE(SpecialChannel::staticModelClass().properties(),
                 (QStringList{"badge", "channelId", "title", "videoItems", "poster", "tags",
                              "isOver", "pageCount", "extra"}));
        QCOMPARE(DynamicCodingJsonData::propertiesForClass(Poster::staticModelClass()),
                 (QStringList{"url", "width"}));
        SpecialChannel s;
        QCOMPARE(s.properties(), SpecialChannel::staticModelClass().properties());
    }

    void registryListsEveryClassByName() {
        const QList<const ModelClass *> classes = ModelClass::registered();
        QVERIFY(classes.contains(&SpecialChannel::staticModelClass()));
        QVERIFY(classes.contains(&Poster::staticModelClass()));
        QVERIFY(classes.contains(&DynamicCodingJsonData::staticModelClass()));
        QVERIFY(std::is_sorted(
            classes.cbegin(), classes.cend(),
            [](const ModelClass *a, const ModelClass *b) { return a->name() < b->name(); }));
        // Looking a class up by its name and getting the same address back shows that no two
        // registered classes share a name. Finding a list's element class by name depends on that.
        for (const ModelClass *cls : classes)
            QCOMPARE(ModelClass::named(cls->name()), cls);
    }

    void automaticTables() {
        auto entry = [](const std::shared_ptr<RestObjectMapping> &t, const QString &key) {
            return t->entryForKey(key);
        };
        auto channel = Channel::restObjectMapping();
        QVERIFY(channel);
        // Seven declared properties give seven entries, since Channel has no hook that changes or
        // drops one.
        QCOMPARE(channel->mappings().size(), 7);
        QVERIFY(entry(channel, "title") && !entry(channel, "title")->isNested() &&
                !entry(channel, "title")->many);
        // "videoItems" names the class "Videoitem", which has a table: nested many.
        QCOMPARE(entry(channel, "videoItems")->child, Videoitem::restObjectMapping());
        QVERIFY(entry(channel, "videoItems")->many);
        // "tags" would be "Tag", which does not exist: plain many.
        QVERIFY(entry(channel, "tags")->many && !entry(channel, "tags")->isNested());
        QCOMPARE(entry(channel, "poster")->child, Poster::restObjectMapping());
        QVERIFY(!entry(channel, "poster")->many);
        QCOMPARE(
            RestAutoMappingUtils::getPropertyType(*Channel::staticModelClass().property("poster")),
            QString("Poster"));

        // Inherited properties are not in a subclass's automatic table.
        auto special = SpecialChannel::restObjectMapping();
        // Two entries, though the class has nine properties. An answer mapped through this table
        // leaves title and the other inherited ones unset.
        QCOMPARE(special->mappings().size(), 2);
        QVERIFY(entry(special, "badge") && entry(special, "channelId"));
        QCOMPARE(&special->associatedClass(), &SpecialChannel::staticModelClass());

        // trimId: a name ending in "id" (any case) reads "id"; a one-letter name never does.
        auto trimmed = TrimmedItem::restObjectMapping();
        QCOMPARE(entry(trimmed, "id")->property, QString("videoId"));
        QVERIFY(entry(trimmed, "d") && entry(trimmed, "name"));
        QCOMPARE(trimmed->mappings().size(), 3);

        // A single list property: plain many ("Message" does not exist), keyed "" with the hook.
        QCOMPARE(Messages::restObjectMapping()->mappings().keys(), QStringList{""});
        // A direct call passes its own settings instead of asking the class for its hooks, so here
        // the same list is keyed by its name.
        auto plain = RestAutoMappingUtils::autoMappingClass(Messages::staticModelClass(), QString(),
                                                            false, "s", false);
        QCOMPARE(plain->mappings().keys(), QStringList{"messages"});
        QVERIFY(plain->entryForKey("messages")->many &&
                !plain->entryForKey("messages")->isNested());

        // Built once and kept in the process-wide dictionary.
        QCOMPARE(Channel::restObjectMapping(), channel);
        QCOMPARE(RestAutoMappingObject::automaticMappingForClass(Channel::staticModelClass()),
                 channel);
        // The first letter is raised and the rest lowered, so the inner capital of "videoItems" is
        // lost. Element classes have to be named to suit.
        QCOMPARE(RestAutoMappingUtils::capitalized("videoItems"), QString("Videoitems"));
    }

    void mapsNestedOneAndManyValues() {
        // Several values are of a kind the property does not declare: a number for a text, a text
        // for a number, 1 for a flag. The list mixes two objects with a number, a text and a list,
        // so skipped elements can be counted.
        auto c = mapped<Channel>(json(R"({"title": 12, "unknown": 1,
            "videoItems": [{"name": "a", "duration": 30}, 5, "x", [1], {"name": "b"}],
            "poster": {"url": "p/1.jpg", "width": "120"},
            "tags": ["hot", 1, null], "isOver": 1, "pageCount": "7", "extra": {"k": [1]}})"));
        QVERIFY(c);
        QCOMPARE(c->title(), QString("12")); // a number where text is expected reads as its text
        // The conversion happens on reading, not on mapping: the stored 12 stays an integer and
        // title() turns it into text.
        QCOMPARE(c->valueForKey("title").typeId(), QMetaType::LongLong); // held as it came
        const QList<std::shared_ptr<Videoitem>> items = c->videoItems().objects<Videoitem>();
        // Five elements go in and two come out. The number and the text are no objects, and [1] is
        // skipped because Videoitem's table has no "" entry.
        QCOMPARE(c->videoItems().count(), 2);
        QVERIFY(c->videoItems().safeList());
        QCOMPARE(items[0]->name(), QString("a"));
        QCOMPARE(items[0]->duration().integer(), 30);
        QCOMPARE(items[1]->name(), QString("b"));
        // A missing duration is null, which keeps it apart from a duration of 0.
        QVERIFY(items[1]->duration().isNull());
        QCOMPARE(c->poster()->url(), QString("p/1.jpg"));
        QCOMPARE(c->poster()->width().integer(), 120);
        QCOMPARE(c->poster()->width().text(), QString("120"));
        // A plain many-valued entry keeps the JSON list as it came.
        QVERIFY(c->tags().isJsonList());
        QCOMPARE(c->tags().jsonList(), (QJsonArray{"hot", 1, QJsonValue::Null}));
        // The text form keeps all three places: 1 becomes "1" and the null becomes an empty text,
        // so positions still match the JSON list.
        QCOMPARE(c->tags().texts(), (QStringList{"hot", "1", QString()}));
        QVERIFY(c->isOver());
        QCOMPARE(c->pageCount(), 7);
        QCOMPARE(c->extra().variant().toJsonObject(), json(R"({"k": [1]})"));
        // A key without an entry is passed over without an error, and asking for it by name gives
        // a null value.
        QVERIFY(c->valueForKey("unknown").isNull());
    }

    // The objects of one list are mapped each by its own keys, whatever keys the object
    // before it had: the same keys, as many keys but others, a mapped key where the one
    // before had an unmapped one, fewer or more keys.
    void listElementsMapByTheirOwnKeys() {
        // Keys change from one element to the next so that anything carried over from the element
        // before shows up as a wrong value. The second has duration and name in places 0 and 1;
        // the third has "aa" in front. Reusing the old places there would read 0 as the duration
        // and 3 as the name.
        auto c = mapped<Channel>(json(R"({"videoItems": [
            {"duration": 1, "name": "a", "zz": 0},
            {"duration": 2, "name": "b", "zz": 0},
            {"aa": 0, "duration": 3, "name": "c"},
            {"duration": 4, "nome": "d", "zz": 0},
            {"duration": 5, "name": "e"},
            {"name": "f", "x": 1, "y": 2},
            {"dur\u00e9e": 7, "name": "g", "zz": 0},
            {"duration": 8, "name": "h", "zz": 0},
            {"duration": 9, "name": null, "zz": 0},
            {"duration": 10, "name": "j", "zz": 0, "zzz": 0}]})"));
        QVERIFY(c);
        const auto items = c->videoItems().objects<Videoitem>();
        QCOMPARE(items.size(), 10);
        const QStringList names{"a", "b", "c", QString(), "e", "f", "g", "h", QString(), "j"};
        // -1 marks an element with no duration: "f" lacks the key and "g" has a lookalike with an
        // accent. Among the names, the null texts belong to the element with "nome" and to the one
        // whose name is JSON null.
        const QList<int> durations{1, 2, 3, 4, 5, -1, -1, 8, 9, 10};
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->name(), names[i]);
            if (durations[i] < 0)
                QVERIFY(items[i]->duration().isNull());
            else
                QCOMPARE(items[i]->duration().integer(), durations[i]);
        }
    }

    void missingKeysAndNulls() {
        auto c = mapped<Channel>(json("{}"));
        // An empty object still gives a model, with everything unset: null for text, list and
        // object, false for the flag and 0 for the count.
        QVERIFY(c && c->title().isNull() && c->videoItems().isNull() && !c->poster());
        QVERIFY(!c->isOver() && c->pageCount() == 0);

        // JSON null: unchanged on a plain one-valued entry, cleared on nested and many entries.
        auto n = mapped<Channel>(
            json(R"({"title": null, "poster": null, "videoItems": null, "tags": null})"));
        QVERIFY(n);
        // All four were unset before, so for title this shows that a null stores nothing. Nulls
        // that arrive over a value already there follow with Row.
        for (const char *p : {"title", "poster", "videoItems", "tags"})
            QVERIFY2(!n->valueForKey(p).isValid(), p);

        // Two keys onto one property, in the object's key order: "first" then "second".
        auto kept = mapped<Row>(json(R"({"first": "x", "second": null})"));
        // data already holds "x" when the null for "second" arrives, and a null on a one-valued
        // entry leaves it alone.
        QCOMPARE(kept->data().text(), QString("x"));
        auto cleared = mapped<Row>(json(R"({"first": "x", "many": null})"));
        // "many" is a many-valued entry on the same property and sorts after "first", so its null
        // wipes the "x" just stored.
        QVERIFY(cleared->data().isNull());
        // Wrong kinds: nested and many entries get nothing, plain ones keep the value.
        auto wrong = mapped<Channel>(
            json(R"({"poster": "p.jpg", "videoItems": {"a": 1}, "tags": "t", "extra": 5})"));
        // A text for an object, or an object for a list, is no error: the property stays unset and
        // the mapping succeeds. A bad value for a flag is treated differently and fails the whole
        // answer, as failuresAreErrorValues shows.
        QVERIFY(!wrong->poster() && wrong->valueForKey("poster").isNull());
        QVERIFY(wrong->videoItems().isNull() && wrong->tags().isNull());
        QCOMPARE(wrong->extra().integer(), 5);
    }

    // A mapped value reads as the JSON value it came as, from the answer it was mapped from,
    // until the property is set; also past the 65535th key of an object.
    void mappedValuesReadAsTheyCameUntilSet() {
        std::shared_ptr<Channel> c;
        {
            // The inner scope ends the life of these bytes before any value is read. A model that
            // merely pointed into them would read freed memory from then on.
            const QByteArray answer = R"({"title": "t", "extra": 5, "tags": [1, "b"]})";
            c = Channel::restObjectMapping()->mapData(answer).as<Channel>();
        } // the parsed document goes: the object keeps what it needs
        QVERIFY(c);
        QCOMPARE(c->valueForKey("title"), QVariant("t"));
        QCOMPARE(c->tags().jsonList(), (QJsonArray{1, "b"}));
        QCOMPARE(c->extra().integer(), 5);
        // Two ways to replace a mapped value: by another one, and by an invalid variant, which
        // removes it. tags is left alone to show that setting one property does not disturb those
        // still read from the answer.
        c->setTitle("u");
        c->setExtra(QVariant());
        QCOMPARE(c->title(), QString("u"));
        QVERIFY(!c->valueForKey("extra").isValid());
        QCOMPARE(c->tags().count(), 2);
        // extra is missing because it was cleared, and poster because it never came: properties
        // without a value are left out of the dictionary.
        QCOMPARE(c->toDictionary().keys(), (QStringList{"tags", "title"}));

        // Zero-padded names keep the keys in numeric order, k00000 to k69999. Sorted, "extra"
        // comes first and "title" last, at index 70001. A position kept in 16 bits would wrap to
        // 4465 (70001 - 65536), and title would read a number instead of "last".
        QJsonObject wide;
        for (int i = 0; i < 70000; ++i)
            wide.insert(QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')), i);
        wide.insert("title", "last");
        wide.insert("extra", "first");
        auto w = mapped<Channel>(wide);
        QVERIFY(w);
        QCOMPARE(w->title(), QString("last"));
        QCOMPARE(w->extra().text(), QString("first"));
    }

    void handWrittenTables() {
        auto table = Row::restObjectMapping();
        QCOMPARE(table->entryForKey("id")->property, QString("videoId"));
        QCOMPARE(table->entryForKey("name")->property, QString("title"));
        QVERIFY(!table->entryForKey("later") &&
                !table->entryForKey("ignored")); // the list ends at the null

        // Four elements: an object, a number, a list, an object. The child's "" entry
        // makes an object of the inner list; without one, the list is skipped.
        auto row = mapped<Row>(json(R"({"id": 9, "name": "row",
            "cells": [{"name": "a"}, 3, ["v1", "v2"], {"name": "b"}],
            "bareCells": [{"url": "a"}, 3, ["v1"], {"url": "b"}]})"));
        QVERIFY(row);
        QCOMPARE(row->videoId(), QString("9"));
        // The number 3 is dropped, so the cell made from the inner list sits at index 1 and the
        // last object at index 2.
        QCOMPARE(row->cells().count(), 3);
        auto fromList = row->cells().at(1).object<Cell>();
        QVERIFY(fromList && fromList->name().isNull());
        QCOMPARE(fromList->values().jsonList(), (QJsonArray{"v1", "v2"}));
        QCOMPARE(row->cells().at(2).object<Cell>()->name(), QString("b"));
        QCOMPARE(row->bareCells().count(), 2);

        // The "" entry maps a bare list; without one nothing is made.
        auto cell = Cell::restObjectMapping()->_processArray(QJsonArray{"x"});
        QVERIFY(!cell.failed());
        QCOMPARE(cell.as<Cell>()->values().jsonList(), QJsonArray{"x"});
        auto none = Poster::restObjectMapping()->_processArray(QJsonArray{1});
        // Nothing made is not the same as failed: the result has neither an object nor an error,
        // so a caller has to check both.
        QVERIFY(!none.object && !none.failed());

        // A nested entry under "" takes a bare list too. With no elements, cells is an empty list
        // and not a null one, so "sent empty" and "not sent" stay apart.
        auto holder = RestObjectMapping::mappingWithClass(Row::staticModelClass());
        holder->connectMany("", Cell::restObjectMapping(), "cells");
        auto empty = holder->_processArray(QJsonArray{});
        QVERIFY(empty.as<Row>()->cells().safeList());
        QCOMPARE(empty.as<Row>()->cells().count(), 0);
    }

    void redeclaringAndCloning() {
        auto source = RestObjectMapping::mappingWithClass(Row::staticModelClass());
        source->mapOneProperties({"data", "title"});
        // A key has one entry at a time. Declaring "title" again replaces the one-valued entry by
        // a many-valued one aimed at cells, so the table still counts two entries further down.
        source->mapManyKey("title", "cells");
        QCOMPARE(source->entryForKey("title")->property, QString("cells"));
        QVERIFY(source->entryForKey("title")->many);

        // The clone starts with both entries and then changes apart from its source: "data"
        // becomes nested and "new" is added in the clone, while the source keeps its two plain
        // entries.
        auto clone = source->cloneWithClass(Channel::staticModelClass());
        clone->connectMany("data", Videoitem::restObjectMapping(), "videoItems");
        clone->mapOneKey("new", "title");
        QCOMPARE(&clone->associatedClass(), &Channel::staticModelClass());
        QVERIFY(clone->entryForKey("data")->isNested());
        QVERIFY(!source->entryForKey("data")->isNested());
        QVERIFY(!source->entryForKey("new"));
        QCOMPARE(source->mappings().size(), 2);
        // Entries are checked against the clone's own class.
        QVERIFY(source->entryForKey("data")->resolved);
        QVERIFY(!clone->entryForKey("title")->resolved); // Channel has no property "cells"
    }

    void treeOfItsOwnClass() {
        auto table = Node::restObjectMapping();
        // The child has to be this very table, not an equal copy; otherwise each level of a tree
        // would need another table.
        QCOMPARE(table->entryForKey("nodes")->child, table);
        auto root = mapped<Node>(
            json(R"({"name": "r", "nodes": [{"name": "a", "nodes": [{"name": "b"}]}]})"));
        QCOMPARE(root->nodes().at(0).object<Node>()->nodes().at(0).object<Node>()->name(),
                 QString("b"));
    }

    // The objects one table maps are mapped each by its own keys wherever they are: in
    // other lists, or inside one another with other keys.
    void objectsOfOneTableMapByTheirOwnKeysAnywhere() {
        // Objects of one table are open at the same time here: while "a" is being mapped, a1 and
        // a2 go through the same table. Anything remembered about the keys of one object would be
        // disturbed by those inside it, and must still be right when the outer object goes on.
        auto root = mapped<Node>(json(R"({"name": "r", "zz": 0, "nodes": [
            {"name": "a", "nodes": [{"name": "a1", "zz": 0}, {"name": "a2", "zz": 0}]},
            {"nodes": [{"nome": "b1", "zz": 0}, {"name": "b2"}], "name": "b"},
            {"name": "c", "nodes": [{"name": "c1", "nodes": [{"zz": 1}], "zz": 0}]},
            {"a": 1, "b": 2, "c": 3, "name": "d", "nodes": [{"name": "d1", "nodes": []}]},
            {"name": "e", "nodes": [{"a": 1, "b": 2, "c": 3, "name": "e1"}], "zz": 0},
            {"name": "f", "nodes": [], "zz": 0},
            {"name": "g", "nodes": [{"a": 1, "b": 2, "name": "g1"}], "zz": "not a name"}]})"));
        QVERIFY(root);
        // Draws the tree as text so that one comparison covers it all. Brackets appear when nodes
        // is set, even to an empty list: f had "nodes": [] and prints as f(), while a1 had no such
        // key.
        const std::function<QString(const Node &)> tree = [&tree](const Node &node) {
            QStringList children;
            const ModelValue nodes = node.nodes();
            for (qint64 i = 0; i < nodes.count(); ++i)
                children << tree(*nodes.at(i).object<Node>());
            return nodes.isNull() ? node.name() : node.name() + "(" + children.join(',') + ")";
        };
        // b(,b2) begins with an empty name because "nome" is no known key. c1() and d1() look
        // alike but differ: c1 has one child with neither name nor list, which prints as nothing,
        // and d1 has an empty list.
        QCOMPARE(tree(*root), QString("r(a(a1,a2),b(,b2),c(c1()),d(d1()),e(e1),f(),g(g1))"));
    }

    // isParseError separates the two sources of failure: text that is not JSON, and sound JSON
    // that the table cannot map.
    void failuresAreErrorValues_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("isParseError");
        QTest::newRow("malformed") << QByteArray(R"({"title": )") << true;
        // mapData() reports a bare list as an error for Row's table, whereas _processArray() on
        // Poster's table just made nothing of one.
        QTest::newRow("not an object") << QByteArray(R"([{"title": "a"}])") << false;
        QTest::newRow("undeclared property") << QByteArray(R"({"broken": 1})") << false;
        QTest::newRow("flag from text") << QByteArray(R"({"enabled": "maybe"})") << false;
        QTest::newRow("flag from list") << QByteArray(R"({"enabled": [1]})") << false;
        QTest::newRow("undeclared in a nested row")
            << QByteArray(R"({"cells": [{"name": "a"}]})") << false;
        // The outer object plus 300 inner ones, each with its list, make 602 levels of JSON. That
        // is under the parser's limit of 1024, so it is the mapping that refuses the depth.
        QByteArray deep = R"({"name": "n", "nodes": [)";
        for (int i = 0; i < 300; ++i)
            deep += R"({"nodes": [)";
        for (int i = 0; i < 300; ++i)
            deep += "]}";
        deep += "]}";
        QTest::newRow("very deep") << deep << false;
    }
    void failuresAreErrorValues() {
        QFETCH(QByteArray, input);
        QFETCH(bool, isParseError);
        // Rows are mapped through Row's table; the deep case through Node's.
        auto table = QByteArray(QTest::currentDataTag()) == "very deep" ? Node::restObjectMapping()
                                                                        : Row::restObjectMapping();
        if (QByteArray(QTest::currentDataTag()) == "undeclared in a nested row") {
            // A nested table whose entry names nothing: the failure travels up.
            auto bad = RestObjectMapping::mappingWithClass(Cell::staticModelClass());
            // The entry can be declared without an error and fails once a cell is mapped. The
            // failure then takes the Row with it, so no half-filled object comes back.
            bad->mapOneKey("name", "nothing");
            table = RestObjectMapping::mappingWithClass(Row::staticModelClass());
            table->connectMany("cells", bad, "cells");
        }
        const MappingResult r = table->mapData(input);
        QVERIFY(r.failed());
        QVERIFY(!r.object);
        QCOMPARE(r.parseError != QJsonParseError::NoError, isParseError);
    }

    // What the service may send beyond the grammar is read as Qt's parser reads it; what it
    // refuses stays refused, with its parse error.
    void answersOutsideTheGrammar_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("title"); // null: refused
        QTest::addColumn<QJsonParseError::ParseError>("parseError");
        // A taken row needs a non-null title, since a null one tells the test to expect a refusal.
        const auto taken = [](const char *name, const QByteArray &input, const QString &title) {
            QTest::newRow(name) << input << title << QJsonParseError::NoError;
        };
        const auto refused = [](const char *name, const QByteArray &input,
                                QJsonParseError::ParseError error) {
            QTest::newRow(name) << input << QString() << error;
        };
        taken("a key twice: the last holds", R"({"title": "a", "title": "b"})", "b");
        // The unpaired half is kept as it is, not replaced, so the title has two UTF-16 units.
        taken("lone surrogate", R"({"title": "a\ud800"})", QStringLiteral("a") + QChar(0xd800));
        taken("raw tab", "{\"title\": \"a\tb\"}", "a\tb");
        taken("unknown escape", R"({"title": "\x"})", "x");
        taken("number ending in a dot", R"({"title": 1.})", "1");
        // Too large for a 64-bit integer, so it is read as a double, and its text has an exponent
        // and no digits beyond double precision.
        taken("integer past 64 bits", R"({"title": 123456789012345678901234})",
              "1.2345678901234569e+23");
        taken("byte order mark", "\xef\xbb\xbf{\"title\": \"t\"}", "t");
        // 1023 lists inside the outer object make 1024 levels, the deepest that parses; the
        // refused row at the end has 1025.
        taken("nesting at the parser's limit",
              "{\"title\": \"t\", \"extra\": " + QByteArray(1023, '[') + QByteArray(1023, ']') +
                  "}",
              "t");
        refused("cut short", R"({"title": )", QJsonParseError::UnterminatedObject);
        refused("trailing garbage", R"({"title": "t"} x)", QJsonParseError::GarbageAtEnd);
        refused("top-level number", "3", QJsonParseError::IllegalValue);
        // Both exponents lie outside the range of a double, and neither value is rounded to
        // infinity or to zero.
        refused("overflow", R"({"title": 1e400})", QJsonParseError::IllegalNumber);
        refused("underflow", R"({"title": 1e-400})", QJsonParseError::IllegalNumber);
        refused("bad utf-8", "{\"title\": \"\xff\"}", QJsonParseError::IllegalUTF8String);
        refused("nesting past the parser's limit",
                "{\"extra\": " + QByteArray(1024, '[') + QByteArray(1024, ']') + "}",
                QJsonParseError::DeepNesting);
    }
    void answersOutsideTheGrammar() {
        QFETCH(QByteArray, input);
        QFETCH(QString, title);
        QFETCH(QJsonParseError::ParseError, parseError);
        // The bytes go to mapData() untouched. mapped() would write them anew from a QJsonObject
        // and lose the repeated key, the byte order mark and the odd escape.
        const MappingResult r = Channel::restObjectMapping()->mapData(input);
        QCOMPARE(r.parseError, parseError);
        QCOMPARE(r.failed(), title.isNull());
        if (title.isNull())
            return;
        QVERIFY(r.object);
        QCOMPARE(r.as<Channel>()->title(), title);
    }

    void hugeNumbers() {
        auto c =
            mapped<Channel>(json(R"({"title": 1e300, "extra": 123456789012345678901234567890})"));
        QVERIFY(c);
        // An untyped number of about 1.2e29 is clamped to the largest qint64 when read as an
        // integer, without an error.
        QCOMPARE(c->extra().integer(), std::numeric_limits<qint64>::max());
        QVERIFY(!c->title().isEmpty());
        // A declared integer is stricter: a number outside its range fails the mapping. -1e19 lies
        // below the lowest qint64, about -9.22e18.
        QVERIFY(
            Channel::restObjectMapping()->_processObject(json(R"({"pageCount": 1e300})")).failed());
        QVERIFY(
            Channel::restObjectMapping()->_processObject(json(R"({"pageCount": -1e19})")).failed());
        // A fraction is cut, not rounded, and is no error.
        QCOMPARE(mapped<Channel>(json(R"({"pageCount": 12.9})"))->pageCount(), 12);
    }

    void tablesAreSafeFromManyThreads() {
        const QJsonObject answer = json(R"({"raceItems": [{"name": "a"}, {"name": "b"}]})");
        QList<std::shared_ptr<RestObjectMapping>> seen(8);
        QList<int> counts(8, -1);
        QList<QThread *> threads;
        // A thread writes just the slots at its own i, so the lists need no lock. Neither may be
        // copied while the threads run: a QList that shares its data detaches on the next write,
        // and the threads would race over that.
        for (int i = 0; i < 8; ++i)
            threads << QThread::create([&, i] {
                seen[i] = RaceList::restObjectMapping();
                // Mapping repeatedly makes the threads overlap in using the shared table as well
                // as in asking for it.
                for (int n = 0; n < 50; ++n)
                    counts[i] = int(seen[i]
                                        ->_processObject(answer)
                                        .as<RaceList>()
                                        ->raceItems()
                                        .objects<Raceitem>()
                                        .size());
                RestAutoMappingObject::automaticMappingForClass(Raceitem::staticModelClass());
            });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            // A thread must have ended before its slots are read and it is deleted. The limit of
            // 20 seconds turns a deadlock between threads building tables into a failed check
            // instead of a hang.
            QVERIFY(t->wait(20000));
            delete t;
        }
        for (int i = 0; i < 8; ++i) {
            // The pointers must be the same, not just the contents, or two threads each built a
            // table. A count still at -1 would mean that the thread mapped nothing.
            QCOMPARE(seen[i], seen[0]);
            QCOMPARE(counts[i], 2);
        }
        QCOMPARE(seen[0]->entryForKey("raceItems")->child, Raceitem::restObjectMapping());
    }

    void archiveWalksDeclaredProperties() {
        auto s = std::make_shared<SpecialChannel>();
        s->setBadge("new");
        s->setTitle("t");
        s->setIsOver(true);
        auto p = std::make_shared<Poster>();
        p->setUrl("u");
        s->setPoster(p);
        const QByteArray bytes =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(s)));
        QVERIFY(!bytes.isEmpty());
        // Own properties first, then the base's: "badge" is written before "title".
        QVERIFY(bytes.indexOf("badge") < bytes.indexOf("title"));
        QVERIFY(bytes.indexOf("title") < bytes.indexOf("poster"));
        QVERIFY(!bytes.contains("channelId")); // nothing is stored as nothing
        // The object goes in and comes out as an ArchivablePtr, so this cast also shows that the
        // concrete class was restored.
        auto back = std::dynamic_pointer_cast<SpecialChannel>(
            KeyedArchiver::unarchiveObjectWithData(bytes).value<ArchivablePtr>());
        QVERIFY(back);
        QCOMPARE(back->badge(), QString("new"));
        QCOMPARE(back->title(), QString("t"));
        QVERIFY(back->isOver());
        QCOMPARE(back->poster()->url(), QString("u"));
        QCOMPARE(back->toDictionary().keys(), (QStringList{"badge", "isOver", "poster", "title"}));
        // Archiving the restored object must give the same bytes, so anything lost, added or
        // reordered shows up even where no getter is compared.
        QCOMPARE(
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(back))),
            bytes);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in a source file and
// not in a header.
VYRO_TEST_MAIN_CORE(TestMapping)
#include "tst_mapping.moc"
