/*
 * Checks the text form of query parameters in both directions: building a query from a map, adding
 * it to a URL, and reading a URL's query back into a map. Each test function runs once per row of
 * its _data() partner. Both DictionaryParams functions must give the same text for a row, and
 * URLByAppendingParameters() likewise leaves numbers out.
 */
#include "NetworkModel/Classes/deprecated/mapping/DictionaryParams.h"
#include "NetworkModel/Classes/deprecated/mapping/URLParameters.h"

#include <QTest>

#include "support/TempHome.h"

class TestParametersString : public QObject {
    Q_OBJECT

private slots:
    void encodesQuery_data() {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << QVariantMap() << "";
        // QVariantMap iterates in case-sensitive order, which would put Zeta first, so the
        // expected order needs a sort of its own.
        QTest::newRow("keys sorted ignoring case")
            << QVariantMap{{"osType", "MacOSX"},
                           {"appVersion", "1"},
                           {"Zeta", "z"},
                           {"mac", "M"},
                           {"device", "d"}}
            << "appVersion=1&device=d&mac=M&osType=MacOSX&Zeta=z";
        QTest::newRow("empty value kept") << QVariantMap{{"ticket", ""}} << "ticket=";
        // A space becomes %20 and a literal + becomes %2B, so a reader that takes + for a space
        // cannot confuse the two.
        QTest::newRow("reserved characters escaped")
            << QVariantMap{{"q", "a b&c/d=e?f+g%h"}} << "q=a%20b%26c%2Fd%3De%3Ff%2Bg%25h";
        QTest::newRow("unreserved kept") << QVariantMap{{"q", "AZaz09-._~"}} << "q=AZaz09-._~";
        QTest::newRow("Chinese as UTF-8 bytes")
            << QVariantMap{{"kw", "中文"}} << "kw=%E4%B8%AD%E6%96%87";
        // Unescaped, the second key would read as two parameters, type and pageCount, and so
        // change the request.
        QTest::newRow("keys escaped as values are")
            << QVariantMap{{"a b", "1"}, {"type&pageCount=9", "7"}, {"类型", "2"}}
            << "a%20b=1&type%26pageCount%3D9=7&%E7%B1%BB%E5%9E%8B=2";
        // The text value alone survives; number, bool and list are dropped without an error.
        QTest::newRow("numbers and other kinds left out")
            << QVariantMap{{"pageCount", 2},
                           {"flag", true},
                           {"list", QVariantList{"x"}},
                           {"name", "n"}}
            << "name=n";
    }
    void encodesQuery() {
        QFETCH(QVariantMap, params);
        QFETCH(QString, query);
        QCOMPARE(DictionaryParams::parametersString(params), query);
        QCOMPARE(DictionaryParams::orderedParametersString(params), query);
    }

    void appendsToUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("result");
        QTest::newRow("no query yet")
            << "http://h/p" << QVariantMap{{"a", "1"}} << "http://h/p?a=1";
        QTest::newRow("query present")
            << "http://h/p?x=y" << QVariantMap{{"a", "1"}} << "http://h/p?x=y&a=1";
        // The number is left out, so nothing remains to add and the URL gets no bare "?".
        QTest::newRow("nothing to add") << "http://h/p" << QVariantMap{{"n", 3}} << "http://h/p";
    }
    void appendsToUrl() {
        QFETCH(QString, url);
        QFETCH(QVariantMap, params);
        QFETCH(QString, result);
        QCOMPARE(URLParameters::URLByAppendingParameters(url, params), result);
    }

    void parsesQuery_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("pairs decoded") << "http://h/p?a=1&kw=%E4%B8%AD&s=x%20y"
                                       << QVariantMap{{"a", "1"}, {"kw", "中"}, {"s", "x y"}};
        QTest::newRow("later pair wins, piece without = skipped")
            << "http://h/?a=1&flag&a=2" << QVariantMap{{"a", "2"}};
        QTest::newRow("text behind a second = dropped")
            << "http://h/?a=1=2" << QVariantMap{{"a", "1"}};
        QTest::newRow("no query") << "http://h/p" << QVariantMap();
        // A file URL gives an empty map even though it has a query.
        QTest::newRow("file URL") << "file:///tmp/x?a=1" << QVariantMap();
    }
    void parsesQuery() {
        QFETCH(QString, url);
        QFETCH(QVariantMap, params);
        QCOMPARE(URLParameters::parameters(url), params);
    }
};

VYRO_TEST_MAIN_CORE(TestParametersString)
#include "tst_parametersstring.moc"
