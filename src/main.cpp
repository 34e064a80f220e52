// Program entry: hands control to the application's start-up.
#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    QTextStream(stdout) << "VyroTV " << VYRO_APP_VERSION
                        << ": the main window is not built yet; this build checks the libraries.\n";
    return 0;
}
