// Shared libraries opened on first use instead of linked, so that the loader's work for a
// library needed late, rarely or only on a worker thread stays out of the client's start-up.
// A library's functions are reached through a LazyTable.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

class LazyLibrary {
public:
    // Opens the library. It is never closed: its functions may be in use until exit.
    explicit LazyLibrary(const char *soname);
    // The address of `name` in the library, or nullptr (then named by errorString()).
    void *symbol(const char *name);
    // Why the library cannot serve: it did not open or lacks a symbol asked for; empty when
    // it can.
    QString errorString() const;

private:
    QByteArray m_soname;
    void *m_handle = nullptr;
    QString m_openError;
    QStringList m_missing;
};

// A member of a table: a pointer of the function's own type.
#define VYRO_LAZY_POINTER(name) decltype(&::name) name = nullptr;
// In the table's resolve(LazyLibrary &library): fills the member.
#define VYRO_LAZY_RESOLVE(name) name = reinterpret_cast<decltype(name)>(library.symbol(#name));

// The one table of `Table`, loaded on the first call from any thread. A table lists its
// functions once:
//     #define VYRO_CRYPTO_FUNCTIONS(X) X(d2i_X509) X(X509_free)
//     struct CryptoLibrary : LazyTable<CryptoLibrary> {
//         static constexpr char kLibraryName[] = "libcrypto.so.3";
//         VYRO_CRYPTO_FUNCTIONS(VYRO_LAZY_POINTER)
//         void resolve(LazyLibrary &library) { VYRO_CRYPTO_FUNCTIONS(VYRO_LAZY_RESOLVE) }
//     };
//     if (const CryptoLibrary *crypto = CryptoLibrary::instance()) crypto->X509_free(x);
template <typename Table> class LazyTable {
public:
    // The table, or nullptr when the library or one of its functions is missing; the outcome
    // holds for the life of the process.
    static const Table *instance() {
        const auto &[table, error] = loaded();
        return error.isEmpty() ? &table : nullptr;
    }
    // Why instance() is nullptr; empty once loaded.
    static QString errorString() { return loaded().second; }

private:
    static const std::pair<Table, QString> &loaded() {
        static const std::pair<Table, QString> result = [] {
            Table table;
            LazyLibrary library(Table::kLibraryName);
            table.resolve(library);
            return std::pair<Table, QString>(table, library.errorString());
        }();
        return result;
    }
};
