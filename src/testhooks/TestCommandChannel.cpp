#include "testhooks/TestCommandChannel.h"

#include "platform/HttpTask.h"
#include "player/QKVideoPlayer.h"
#include "uikit/MainWindowAccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {
// Every action the widgets carry, the window's menu shortcuts included.
QAction *findAction(const QString &text) {
    for (QWidget *widget : QApplication::allWidgets())
        for (QAction *action : widget->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

QAbstractButton *findVisibleButton(const QString &text) {
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            if (button->isVisible() && button->isEnabled() && button->text() == text)
                return button;
    return nullptr;
}
} // namespace

void TestCommandChannel::installFromEnvironment() {
    bool ok = false;
    const double scale = qEnvironmentVariable(kTimeoutScaleVariable).toDouble(&ok);
    if (ok && scale > 0) {
        HttpTask::setTimeoutScale(scale);
        // The player counts its time-outs in whole seconds.
        const auto scaled = [scale](quint64 seconds) {
            return std::max<quint64>(1, quint64(std::llround(double(seconds) * scale)));
        };
        QKVideoPlayer::setLoadingTimeOutTime(scaled(QKVideoPlayer::loadingTimeOutTime()));
        QKVideoPlayer::setSeekTimeOutTime(scaled(QKVideoPlayer::seekTimeOutTime()));
        QKVideoPlayer::setSuspendTimeOutTime(scaled(QKVideoPlayer::suspendTimeOutTime()));
    }
    if (!qEnvironmentVariableIsEmpty(kEnvironmentVariable))
        new TestCommandChannel;
}

TestCommandChannel::TestCommandChannel()
    : QObject(QCoreApplication::instance()),
      m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &TestCommandChannel::readCommands);
}

void TestCommandChannel::readCommands() {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        m_notifier->setEnabled(false); // the test went away; the client carries on
        return;
    }
    m_pending.append(buffer, n);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

void TestCommandChannel::reply(const QString &command, const QString &result) {
    std::printf("hook: %s %s\n", qPrintable(command), qPrintable(result));
    std::fflush(stdout);
}

void TestCommandChannel::run(const QString &line) {
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    MainWindowAccess *access = MainWindowAccess::shared();
    if (command == QLatin1String("ping")) {
        QWidget *window = access->mainWindow();
        if (!window) {
            reply(line, QStringLiteral("no-window"));
            return;
        }
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier));
        // Posted after the keys, so it runs once they were delivered.
        QTimer::singleShot(0, this, [line] { reply(line, QStringLiteral("ok")); });
        return;
    }
    // The answer goes out first: a command may start a modal run (an alert, a child
    // window) that returns only when it ends.
    std::function<void()> action;
    if (command == QLatin1String("play")) {
        action = [access, argument] { access->playVideo(argument); };
    } else if (command == QLatin1String("live")) {
        action = [access, argument] {
            access->playLive(argument.section(QLatin1Char(' '), 0, 0).toLongLong(),
                             argument.section(QLatin1Char(' '), 1, 1).toLongLong());
        };
    } else if (command == QLatin1String("library")) {
        action = [access, argument] { access->showLibrary(argument.toInt()); };
    } else if (command == QLatin1String("search")) {
        action = [access, argument] { access->searchWords(argument); };
    } else if (command == QLatin1String("home")) {
        action = [access] { access->showHome(); };
    } else if (command == QLatin1String("trigger")) {
        if (QPointer<QAction> found = findAction(argument))
            action = [found] {
                if (found)
                    found->trigger();
            };
    } else if (command == QLatin1String("click")) {
        if (QPointer<QAbstractButton> found = findVisibleButton(argument))
            action = [found] {
                if (found)
                    found->click();
            };
    } else if (command == QLatin1String("quit")) {
        action = [] { QCoreApplication::quit(); };
    } else {
        reply(line, QStringLiteral("unknown"));
        return;
    }
    if (!action) {
        reply(line, QStringLiteral("not-found"));
        return;
    }
    reply(line, QStringLiteral("ok"));
    QTimer::singleShot(0, this, action);
}
