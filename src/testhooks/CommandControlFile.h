// Lets a test drive a client started as a program: each line appended to the file named
// by VYROTV_TEST_COMMAND_FILE is carried out once, in order, on the main thread:
//   play <videoId>   plays the video as a click on its poster does
//   close            closes the main window, as its close button does
//   quit             triggers the menu's quit
// What the test waits for is appended to VYROTV_TEST_REPORT_FILE (when set): "window shown"
// and "window hidden" as the main window appears and goes, "player <act>" for each
// statistics event of the on-demand player (so "player play" once a video plays), and
// "done <line>" after each command. Built only into clients made for tests (VYRO_TEST_HOOKS).
#pragma once

#include <QObject>
#include <QPointer>

class QFileSystemWatcher;
class QWidget;

class CommandControlFile : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kCommandVariable = "VYROTV_TEST_COMMAND_FILE";
    static constexpr const char *kReportVariable = "VYROTV_TEST_REPORT_FILE";

    // Starts following the command file when the variable is set. Call it once the main
    // window exists.
    static void installFromEnvironment();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CommandControlFile(const QString &commandPath, const QString &reportPath);
    void readNewLines();
    void run(const QByteArray &line);
    void report(const QByteArray &line);

    QString m_commandPath;
    QString m_reportPath;
    qint64 m_consumed = 0; // bytes of the command file already carried out
    QFileSystemWatcher *m_watcher = nullptr;
    QPointer<QWidget> m_window;
};
