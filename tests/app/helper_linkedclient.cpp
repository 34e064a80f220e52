// The client as its executable links it (the app library and its resources), set up the
// way main() sets it up but without showing the main window: what only the linked program
// shows, where a static library's unreferenced parts are left out.
//   helper_linkedclient playrecords     prints "havePlayRecords=<0|1> haveUserFavorites=<0|1>"
//   helper_linkedclient logs <ticket>   signs in with <ticket>, sends one cached request on
//                                       the module road that carries the ticket in its path,
//                                       arguments and answer, and prints "answered=1"
// The request goes to the API base URL of the bundle's NetworkConfig.

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/NetworkModel.h"
#include "NetworkModel/ZELKRequestOperation.h"
#include "app/AppDelegate.h"
#include "app/VyroApplication.h"
#include "platform/CredentialStore.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

int sendSignedInRequest(VyroApplication &app, const QString &ticket) {
    CredentialStore::shared().setScope(
        QStringLiteral("linked-client-%1").arg(QCoreApplication::applicationPid()));
    CommUtils::saveUserTicket(ticket);

    auto operation = ZELKRequestOperation::create();
    operation->method = "GET";
    operation->URLString = QStringLiteral("v1/user/%1/history").arg(ticket);
    operation->requestParams = {{QStringLiteral("ticket"), ticket}};
    operation->enableCache = true; // the cache lookup logs the request's key
    operation->classType = &MacJsonData::staticModelClass();
    operation->responseType = ZELKRequestOperation::Json;
    bool answered = false;
    operation->setCompletionBlock(
        [&](ZELKRequestOperation &, const QVariant &, const QJsonValue &) {
            answered = true;
            app.exit(0);
        },
        [&](ZELKRequestOperation &, const HttpError &) { app.exit(3); });
    NetworkModel::sharedModel().requestWithOperation(operation);

    QTimer::singleShot(20000, &app, [&app] { app.exit(2); });
    const int code = app.exec();
    CommUtils::saveUserTicket(std::nullopt);
    std::printf("answered=%d\n", int(answered));
    return code;
}

} // namespace

int main(int argc, char *argv[]) {
    VyroApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    AppDelegate delegate;

    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    if (command == QLatin1String("playrecords")) {
        std::printf("havePlayRecords=%d haveUserFavorites=%d\n", int(CommUtils::havePlayRecords()),
                    int(CommUtils::haveUserFavorites()));
        return 0;
    }
    if (command == QLatin1String("logs") && arguments.size() > 2)
        return sendSignedInRequest(app, arguments.at(2));
    std::fprintf(stderr, "usage: helper_linkedclient playrecords | logs <ticket>\n");
    return 64;
}
