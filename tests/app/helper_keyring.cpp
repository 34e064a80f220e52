// Reads entries of the client's credential store as another process of the client sees
// them in the keyring:
//   helper_keyring <scope> <key>...   prints one line per key: "absent" or "value:<text>"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    CredentialStore &store = CredentialStore::shared();
    store.setScope(args.first());
    for (const QString &key : args.mid(1)) {
        const auto value = store.value(key);
        std::printf("%s\n", qPrintable(value ? "value:" + *value : QStringLiteral("absent")));
    }
    std::fflush(stdout);
    return store.isPersistent() ? 0 : 1;
}
