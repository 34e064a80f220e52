// A tiny program for the process-runner tests: counts its launches in QSettings under
// its HOME and reports what it sees.
//   helper_launch [--env NAME] [--exit CODE] [--sleep MS] [--crash]

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    QSettings settings;
    const int launch = settings.value(QStringLiteral("launches"), 0).toInt() + 1;
    settings.setValue(QStringLiteral("launches"), launch);
    settings.sync();
    std::printf("launch %d\n", launch);

    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString next = args.value(i + 1);
        if (args[i] == QLatin1String("--env"))
            std::printf("%s=%s\n", qPrintable(next),
                        qgetenv(next.toUtf8().constData()).constData());
        else if (args[i] == QLatin1String("--sleep"))
            QThread::msleep(next.toULong());
        else if (args[i] == QLatin1String("--crash"))
            std::abort();
        else if (args[i] == QLatin1String("--exit")) {
            std::fprintf(stderr, "leaving with %s\n", qPrintable(next));
            return next.toInt();
        }
    }
    return 0;
}
