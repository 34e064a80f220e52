// What every fuzz target shares: a process set up like the client's (an application object,
// a private HOME and caches folder), quiet logging, and a check that aborts so libFuzzer
// keeps the input that broke it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

// Call first in LLVMFuzzerInitialize. With VYRO_FUZZ_WRITE_SEEDS naming a folder, the
// target's `writeSeeds` writes its seeds there and the process ends.
void fuzzStartUp(int *argc, char ***argv, void (*writeSeeds)(const QString &folder) = nullptr);
// A file path in the target's private folder.
QString fuzzScratchPath(const QString &name);
// The bytes after the first (which picks what to fuzz), without a copy.
QByteArray fuzzPayload(const uint8_t *data, size_t size);
// Reads every value below `value` (model objects' properties, lists, their elements) with
// every lenient reader the screens use.
void fuzzReadEveryValue(const QVariant &value);
// Writes one seed file `<folder>/<name>` holding `selector` then `payload`.
void fuzzWriteSeed(const QString &folder, const QString &name, uint8_t selector,
                   const QByteArray &payload);

[[noreturn]] void fuzzFail(const char *what, const char *file, int line);
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFail(#condition, __FILE__, __LINE__);                                              \
    } while (false)
