/*
 * Carries out commands read from a file and answers in a second file. A file watcher leads to
 * readNewLines(), which reads on from a kept byte offset and passes whole lines to run(). Answers
 * go through report(), as do the main window's show and hide events and the player's
 * notifications, so they share one file in the order they occur.
 */
#include "testhooks/CommandControlFile.h"

#include "StatisticsModel/StatisticsModel.h"
#include "platform/NotificationBus.h"
#include "uikit/MainWindowAccess.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

namespace {
// The window menu's quit item (its shortcut is the platform's, which may have none).
const QString kQuitItemText = QStringLiteral("退出 VyroTV");

// Matches the exact text and returns the first hit; null makes run() answer "missing".
QAction *quitAction() {
    for (QWidget *widget : QApplication::allWidgets())
        for (QAction *action : widget->actions())
            if (action->text() == kQuitItemText)
                return action;
    return nullptr;
}
} // namespace

CommandControlFile::CommandControlFile(const QString &commandPath, const QString &reportPath)
    : QObject(QCoreApplication::instance()), m_commandPath(commandPath), m_reportPath(reportPath),
      m_watcher(new QFileSystemWatcher(this)) {
    m_window = MainWindowAccess::shared()->mainWindow();
    if (m_window) {
        m_window->installEventFilter(this);
        // A window already on screen sends no further Show event for the filter to catch, so its
        // state is reported here.
        if (m_window->isVisible())
            report("window shown");
    }
    NotificationBus::shared().subscribe(
        StatisticsModel::PlayerNotification, this, [this](const Notification &n) {
            report("player " + n.object.toMap().value(QStringLiteral("act")).toString().toUtf8());
        });
    m_watcher->addPath(m_commandPath);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A file replaced by a rename leaves the watch list.
        if (!m_watcher->files().contains(m_commandPath))
            m_watcher->addPath(m_commandPath);
        readNewLines();
    });
    // Lines written before the client started.
    QTimer::singleShot(0, this, &CommandControlFile::readNewLines);
}

void CommandControlFile::installFromEnvironment() {
    const QString path = qEnvironmentVariable(kCommandVariable);
    if (!path.isEmpty())
        new CommandControlFile(path, qEnvironmentVariable(kReportVariable));
}

bool CommandControlFile::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            report("window shown");
        else if (event->type() == QEvent::Hide)
            report("window hidden");
    }
    // The base class returns false, so the window still handles the events seen here.
    return QObject::eventFilter(watched, event);
}

void CommandControlFile::readNewLines() {
    QFile file(m_commandPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_consumed))
        return;
    const QByteArray added = file.readAll();
    // Only whole lines: the rest of a line still being written comes with the next change.
    const qsizetype end = added.lastIndexOf('\n') + 1;
    // For "play 7\nclo" the last newline is at 6, so end is 7 and "clo" is read again next time;
    // without a newline end is 0 and nothing runs. Advanced before the commands run, so a read
    // nested inside one does not repeat these lines.
    m_consumed += end;
    for (const QByteArray &line : added.left(end).split('\n'))
        if (!line.trimmed().isEmpty())
            run(line.trimmed());
}

void CommandControlFile::run(const QByteArray &line) {
    const qsizetype space = line.indexOf(' ');
    const QByteArray command = space < 0 ? line : line.left(space);
    // The argument is all that follows the first space, later spaces included.
    const QString argument = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
    if (command == "play") {
        MainWindowAccess::shared()->playVideo(argument);
    } else if (command == "close") {
        if (m_window)
            m_window->close();
    } else if (command == "quit") {
        QAction *quit = quitAction();
        if (!quit) {
            report("missing " + line);
            return;
        }
        // Reported before the trigger, since quitting may leave no chance to write afterwards; the
        // return avoids a second "done".
        report("done " + line);
        quit->trigger();
        return;
    } else {
        report("unknown " + line);
        return;
    }
    report("done " + line);
}

void CommandControlFile::report(const QByteArray &line) {
    if (m_reportPath.isEmpty())
        return;
    // Opened for each line and closed on return, so a waiting reader sees the line without delay.
    QFile file(m_reportPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}
