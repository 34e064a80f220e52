/*
 * Checks tables of function pointers that are filled from a shared library at run time. Each table
 * type names its library and looks up its functions in resolve(), and instance() then gives either
 * a usable table or null, with errorString() saying what was missing. Three tables cover the
 * outcomes: everything found, no such library, and a library that lacks one function.
 */
#include "platform/LazyLibrary.h"

#include <QTest>

#include <cstring>

#include "support/TempHome.h"

namespace {

// The C library is always there; the tables below differ in what they ask of it.
#define PRESENT_FUNCTIONS(X) X(strlen) X(strcmp)

struct PresentLibrary : LazyTable<PresentLibrary> {
    static constexpr char kLibraryName[] = "libc.so.6";
    PRESENT_FUNCTIONS(VYRO_LAZY_POINTER)
    void resolve(LazyLibrary &library) { PRESENT_FUNCTIONS(VYRO_LAZY_RESOLVE) }
};

struct MissingLibrary : LazyTable<MissingLibrary> {
    static constexpr char kLibraryName[] = "libvyro-not-installed.so.0";
    PRESENT_FUNCTIONS(VYRO_LAZY_POINTER)
    void resolve(LazyLibrary &library) { PRESENT_FUNCTIONS(VYRO_LAZY_RESOLVE) }
};

// The library opens and both real functions resolve before the last lookup fails, so one missing
// name is enough to withhold the whole table.
struct MissingSymbol : LazyTable<MissingSymbol> {
    static constexpr char kLibraryName[] = "libc.so.6";
    PRESENT_FUNCTIONS(VYRO_LAZY_POINTER)
    void resolve(LazyLibrary &library) {
        PRESENT_FUNCTIONS(VYRO_LAZY_RESOLVE)
        library.symbol("vyro_no_such_function");
    }
};

} // namespace

class TestLazyLibrary : public QObject {
    Q_OBJECT
private slots:
    void tableOfAPresentLibraryCalls() {
        const PresentLibrary *library = PresentLibrary::instance();
        QVERIFY(library);
        QCOMPARE(PresentLibrary::errorString(), QString());
        QCOMPARE(library->strlen("vyro"), size_t(4));
        QCOMPARE(PresentLibrary::instance(), library); // loaded once
    }

    // A missing library or function leaves no table to call through, and says which.
    void missingPiecesAreNamed() {
        QVERIFY(!MissingLibrary::instance());
        QVERIFY(MissingLibrary::errorString().contains("libvyro-not-installed.so.0"));
        QVERIFY(!MissingSymbol::instance());
        QVERIFY(MissingSymbol::errorString().contains("vyro_no_such_function"));
        // strlen was found, so the error text must not blame it.
        QVERIFY(!MissingSymbol::errorString().contains("strlen"));
    }
};

VYRO_TEST_MAIN_CORE(TestLazyLibrary)
#include "tst_lazylibrary.moc"
