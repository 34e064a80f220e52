#include "testhooks/TestCommandChannel.h"

#include "StatisticsModel/StatisticsModel.h"
#include "platform/HttpTask.h"
#include "platform/NotificationBus.h"
#include "player/QKVideoPlayer.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/RowListView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSocketNotifier>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <unistd.h>

namespace {
constexpr int kBeatMs = 20;

// The window menu's quit item (its shortcut is the platform's, which may have none).
const QString kQuitItemText = QStringLiteral("退出 VyroTV");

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

QString widgetText(const QWidget *widget);

// The visible widget of that object name, tool tip or text; one in the active window (a
// modal child window, a popup) before the others. "<name>@<container>" looks only inside
// the visible widget named <container>.
QWidget *findVisibleWidget(const QString &name) {
    QWidget *container = nullptr;
    const QString own = name.section(QLatin1Char('@'), 0, 0);
    if (name.contains(QLatin1Char('@'))) {
        container = findVisibleWidget(name.section(QLatin1Char('@'), 1));
        if (!container)
            return nullptr;
    }
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible() ||
            (widget->objectName() != own && widget->toolTip() != own && widgetText(widget) != own))
            continue;
        if (container && !container->isAncestorOf(widget))
            continue;
        if (widget->window() == QApplication::activeWindow())
            return widget;
        if (!found)
            found = widget;
    }
    return found;
}

QString widgetText(const QWidget *widget) {
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return text->toPlainText();
    return widget->windowTitle();
}

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

// Makes the window the active one, as the user's first click does where a window manager
// runs (there may be none): only the active window has a focus widget that takes keys.
void activate(QWidget *top) {
    if (top->isActiveWindow())
        return;
    top->activateWindow();
    (void)QTest::qWaitForWindowActive(top, 2000);
}

// A left click at `pos` of `widget`, entering through its window as a user's click does.
void clickAt(QWidget *widget, QPoint pos) {
    QWidget *top = widget->window();
    activate(top);
    QWindow *window = top->windowHandle();
    if (!window)
        return;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

// The widget that takes the keys: the one with the focus, else the active or main window.
QWidget *keyTarget() {
    if (!QApplication::activeWindow())
        if (QWidget *main = MainWindowAccess::shared()->mainWindow())
            activate(main);
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return MainWindowAccess::shared()->mainWindow();
}

// How long the calling thread has waited for a core so far, in ms, as the kernel counts
// it (0 where it does not).
qint64 waitedForCoreMs() {
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    return stats.readAll().split(' ').value(1).toLongLong() / 1000000;
}

// The visible top-level window of that id (as "windows" gives it), or null.
QWidget *windowOfId(const QString &id) {
    bool ok = false;
    const quintptr value = id.toULongLong(&ok, 16);
    if (!ok)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (quintptr(top) == value && top->isVisible())
            return top;
    return nullptr;
}

// A row's view: a child of a list's viewport.
bool isListRow(const QWidget *widget) {
    const QWidget *viewport = widget->parentWidget();
    const auto *list =
        viewport ? qobject_cast<const RowListView *>(viewport->parentWidget()) : nullptr;
    return list && list->viewport() == viewport;
}

// A minimized window shown again, as a click on it in the task bar does: a window that is
// not shown cannot be clicked in or made active.
void restore(QWidget *top) {
    if (top->isMinimized())
        top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
}

// Every visible top-level window with the visible enabled widgets in it (see "windows").
QJsonArray windowList() {
    QJsonArray windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->size().isEmpty())
            continue;
        QJsonArray widgets;
        for (QWidget *widget : top->findChildren<QWidget *>()) {
            if (widget->window() != top || !widget->isVisible() || !widget->isEnabled())
                continue;
            const QRect shown = widget->visibleRegion().boundingRect();
            if (shown.isEmpty())
                continue;
            const QPoint middle = widget->mapTo(top, shown.center());
            const char *kind = qobject_cast<QAbstractButton *>(widget) ? "button"
                               : isListRow(widget)                     ? "row"
                                                                       : "widget";
            widgets.append(QJsonArray{QLatin1String(kind),
                                      QLatin1String(widget->metaObject()->className()),
                                      widget->objectName(), middle.x(), middle.y(),
                                      oneLine(widgetText(widget)).left(24)});
        }
        windows.append(QJsonObject{
            {QStringLiteral("id"), QString::number(quintptr(top), 16)},
            {QStringLiteral("class"), QLatin1String(top->metaObject()->className())},
            {QStringLiteral("name"), top->objectName()},
            {QStringLiteral("w"), top->width()},
            {QStringLiteral("h"), top->height()},
            {QStringLiteral("modal"), top->isModal()},
            {QStringLiteral("fullscreen"), top->isFullScreen()},
            {QStringLiteral("widgets"), widgets}});
    }
    return windows;
}

// `times` clicks of `button` in a row (two make a double click) at `pos` of the window,
// entering as the window system's events do, the pointer moved there first. Stops when
// the window goes away meanwhile (a press that closes a popup).
void clickInWindow(QWidget *top, QPoint pos, Qt::MouseButton button, int times) {
    restore(top);
    activate(top);
    QPointer<QWindow> window = top->windowHandle();
    if (!window)
        return;
    const QPointF global = window->mapToGlobal(pos);
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    qt_handleMouseEvent(window, pos, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                        Qt::NoModifier, ++QTest::lastMouseTimestamp);
    for (int i = 0; i < times; ++i)
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            if (!window)
                return;
            qt_handleMouseEvent(window, pos, global,
                                type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                                 : Qt::NoButton,
                                button, type, Qt::NoModifier, ++QTest::lastMouseTimestamp);
        }
    // The next click is not taken for the second of a double click.
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

// A key pressed and released in the window with the focus (the main window, activated,
// when none has it), entering as the window system's events do: shortcuts apply.
void keyInWindow(QKeyCombination keys, const QString &text) {
    QPointer<QWindow> window = QGuiApplication::focusWindow();
    if (!window)
        if (QWidget *main = MainWindowAccess::shared()->mainWindow()) {
            activate(main);
            window = main->windowHandle();
        }
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (!window)
            return;
        qt_handleKeyEvent(window, type, keys.key(), keys.keyboardModifiers(), text);
    }
}

// The main window as shown, with every other visible window (child windows, popups,
// drop-downs) drawn over it where it stands on the screen.
QImage windowPicture(QWidget *mainWindow) {
    QList<QWidget *> windows{mainWindow};
    QRect area = mainWindow->geometry();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget != mainWindow && widget->isVisible() && !widget->size().isEmpty()) {
            windows << widget;
            area = area.united(widget->geometry());
        }
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (QWidget *window : windows)
        painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    return image;
}
} // namespace

void TestCommandChannel::applyTimeoutScale() {
    bool ok = false;
    const double scale = qEnvironmentVariable(kTimeoutScaleVariable).toDouble(&ok);
    if (!ok || scale <= 0)
        return;
    HttpTask::setTimeoutScale(scale);
    // The player counts its time-outs in whole seconds.
    const auto scaled = [scale](quint64 seconds) {
        return std::max<quint64>(1, quint64(std::llround(double(seconds) * scale)));
    };
    QKVideoPlayer::setLoadingTimeOutTime(scaled(QKVideoPlayer::loadingTimeOutTime()));
    QKVideoPlayer::setSeekTimeOutTime(scaled(QKVideoPlayer::seekTimeOutTime()));
    QKVideoPlayer::setSuspendTimeOutTime(scaled(QKVideoPlayer::suspendTimeOutTime()));
}

void TestCommandChannel::installFromEnvironment() {
    if (!qEnvironmentVariableIsEmpty(kEnvironmentVariable))
        new TestCommandChannel;
}

TestCommandChannel::TestCommandChannel()
    : QObject(QCoreApplication::instance()),
      m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &TestCommandChannel::readCommands);
    m_beat.setInterval(kBeatMs);
    connect(&m_beat, &QTimer::timeout, this, [this] {
        // Time the machine kept the thread waiting for a core is no turn of the loop.
        const qint64 waited = waitedForCoreMs();
        m_longestTurnMs = std::max(m_longestTurnMs,
                                   m_sinceBeat.restart() - kBeatMs - (waited - m_waitedForCoreMs));
        m_waitedForCoreMs = waited;
    });
    m_waitedForCoreMs = waitedForCoreMs();
    m_sinceBeat.start();
    m_beat.start();
    m_window = MainWindowAccess::shared()->mainWindow();
    if (m_window) {
        m_window->installEventFilter(this);
        if (m_window->isVisible())
            report(QStringLiteral("window shown"));
    }
    NotificationBus::shared().subscribe(
        StatisticsModel::PlayerNotification, this, [](const Notification &n) {
            report(QStringLiteral("player ") +
                   n.object.toMap().value(QStringLiteral("act")).toString());
        });
}

bool TestCommandChannel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            report(QStringLiteral("window shown"));
        else if (event->type() == QEvent::Hide)
            report(QStringLiteral("window hidden"));
    }
    return QObject::eventFilter(watched, event);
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
    report(command + QLatin1Char(' ') + result);
}

void TestCommandChannel::report(const QString &event) {
    std::printf("hook: %s\n", qPrintable(event));
    std::fflush(stdout);
}

void TestCommandChannel::run(const QString &line) {
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    MainWindowAccess *access = MainWindowAccess::shared();
    QWidget *window = access->mainWindow();
    if (command == QLatin1String("ping")) {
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
    // What only reads the client answers at once.
    if (command == QLatin1String("state")) {
        QWidget *widget = findVisibleWidget(argument);
        if (!widget)
            widget = findVisibleButton(argument);
        if (!widget) {
            reply(line, QStringLiteral("not-found"));
            return;
        }
        const QPoint at = widget->mapTo(widget->window(), QPoint());
        reply(line, QStringLiteral("ok visible=%1 enabled=%2 focus=%3 fullscreen=%4 at=%6,%7 "
                                   "text=%5")
                        .arg(int(widget->isVisible()))
                        .arg(int(widget->isEnabled()))
                        .arg(int(widget->hasFocus()))
                        .arg(int(widget->window()->isFullScreen()))
                        .arg(oneLine(widgetText(widget)))
                        .arg(at.x())
                        .arg(at.y()));
        return;
    }
    if (command == QLatin1String("widgets")) {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->isVisible())
                std::fprintf(stderr, "widget %s \"%s\" \"%s\" \"%s\" %d,%d %dx%d in %s\n",
                             widget->metaObject()->className(), qPrintable(widget->objectName()),
                             qPrintable(oneLine(widgetText(widget))), qPrintable(widget->toolTip()),
                             widget->mapTo(widget->window(), QPoint()).x(),
                             widget->mapTo(widget->window(), QPoint()).y(), widget->width(),
                             widget->height(), qPrintable(widget->window()->objectName()));
        reply(line, QStringLiteral("ok"));
        return;
    }
    if (command == QLatin1String("windows")) {
        reply(line, QStringLiteral("ok ") +
                        QString::fromUtf8(QJsonDocument(windowList()).toJson(QJsonDocument::Compact)));
        return;
    }
    if (command == QLatin1String("turn")) {
        reply(line, QStringLiteral("ok %1").arg(std::max(m_longestTurnMs, qint64(0))));
        m_longestTurnMs = 0;
        return;
    }
    if (command == QLatin1String("shot")) {
        if (!window) {
            reply(line, QStringLiteral("no-window"));
            return;
        }
        const bool saved = windowPicture(window).save(argument, "PNG");
        reply(line, saved ? QStringLiteral("ok") : QStringLiteral("not-saved"));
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
        if (QPointer<QAbstractButton> button = findVisibleButton(argument)) {
            action = [button] {
                if (button)
                    button->click();
            };
        } else if (QPointer<QWidget> found = findVisibleWidget(argument)) {
            action = [found] {
                if (found)
                    clickAt(found, found->rect().center());
            };
        }
    } else if (command == QLatin1String("clickat")) {
        const QPoint pos(argument.section(QLatin1Char(' '), 1, 1).toInt(),
                         argument.section(QLatin1Char(' '), 2, 2).toInt());
        if (QPointer<QWidget> found = findVisibleWidget(argument.section(QLatin1Char(' '), 0, 0)))
            action = [found, pos] {
                if (found)
                    clickAt(found, pos);
            };
    } else if (command == QLatin1String("hover")) {
        if (QPointer<QWidget> found = findVisibleWidget(argument))
            action = [found] {
                if (!found)
                    return;
                QWidget *top = found->window();
                QWindow *handle = top->windowHandle();
                if (!handle)
                    return;
                // From the window's corner, so the widget sees the pointer come in even
                // where it already was.
                QTest::mouseMove(handle, QPoint(0, 0));
                QTest::mouseMove(handle, found->mapTo(top, found->rect().center()));
            };
    } else if (command == QLatin1String("wheel")) {
        const int delta = argument.section(QLatin1Char(' '), 1, 1).toInt();
        if (QPointer<QWidget> found = findVisibleWidget(argument.section(QLatin1Char(' '), 0, 0)))
            action = [found, delta] {
                if (!found)
                    return;
                const QPoint centre = found->rect().center();
                // A scrolling view takes the turn on its viewport.
                QWidget *target = found->childAt(centre) ? found->childAt(centre) : found.data();
                if (auto *area = qobject_cast<QAbstractScrollArea *>(found.data()))
                    target = area->viewport();
                const QPointF pos = target->mapFrom(found, centre);
                QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(0, delta), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                // As from the window system: only then does a view that leaves the turn
                // pass it on to its parents.
                QSpontaneKeyEvent::setSpontaneous(&wheel);
                QApplication::sendEvent(target, &wheel);
            };
    } else if (command == QLatin1String("type")) {
        action = [argument] {
            // Key by key, each with its text (QTest's own typing knows only ASCII).
            for (const QChar c : argument) {
                QWidget *target = keyTarget();
                if (!target)
                    return;
                const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber()
                                        ? Qt::Key(c.toUpper().unicode())
                                        : Qt::Key_unknown;
                QTest::sendKeyEvent(QTest::Click, target, key, QString(c), Qt::NoModifier);
            }
        };
    } else if (command == QLatin1String("key")) {
        const QKeySequence keys = QKeySequence::fromString(argument);
        if (!keys.isEmpty())
            action = [combination = keys[0]] {
                if (QWidget *target = keyTarget())
                    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
            };
    } else if (command == QLatin1String("mouse")) {
        static const QHash<QString, std::pair<Qt::MouseButton, int>> clicks{
            {QStringLiteral("left"), {Qt::LeftButton, 1}},
            {QStringLiteral("right"), {Qt::RightButton, 1}},
            {QStringLiteral("double"), {Qt::LeftButton, 2}}};
        const QPoint pos(argument.section(QLatin1Char(' '), 1, 1).toInt(),
                         argument.section(QLatin1Char(' '), 2, 2).toInt());
        const auto click = clicks.find(argument.section(QLatin1Char(' '), 3, 3));
        QPointer<QWidget> top = windowOfId(argument.section(QLatin1Char(' '), 0, 0));
        if (top && click != clicks.end())
            action = [top, pos, click = *click] {
                if (top && top->isVisible())
                    clickInWindow(top, pos, click.first, click.second);
            };
    } else if (command == QLatin1String("wheelat")) {
        const QPoint pos(argument.section(QLatin1Char(' '), 1, 1).toInt(),
                         argument.section(QLatin1Char(' '), 2, 2).toInt());
        const int delta = argument.section(QLatin1Char(' '), 3, 3).toInt();
        if (QPointer<QWidget> top = windowOfId(argument.section(QLatin1Char(' '), 0, 0)))
            action = [top, pos, delta] {
                if (!top || !top->isVisible())
                    return;
                restore(top);
                QWidget *target = top->childAt(pos) ? top->childAt(pos) : top.data();
                const QPointF at = target->mapFrom(top, QPointF(pos));
                QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(0, delta), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                // As from the window system: a view that leaves the turn passes it on.
                QSpontaneKeyEvent::setSpontaneous(&wheel);
                QApplication::sendEvent(target, &wheel);
            };
    } else if (command == QLatin1String("press")) {
        const QKeySequence keys = QKeySequence::fromString(argument);
        if (!keys.isEmpty())
            action = [combination = keys[0]] {
                const QString text = combination.key() == Qt::Key_Space &&
                                             combination.keyboardModifiers() == Qt::NoModifier
                                         ? QStringLiteral(" ")
                                         : QString();
                keyInWindow(combination, text);
            };
    } else if (command == QLatin1String("letters")) {
        action = [argument] {
            for (const QChar c : argument)
                if (c.unicode() < 0x80 && c.isLetter())
                    keyInWindow(QKeyCombination(Qt::Key(c.toUpper().unicode())), QString(c));
        };
    } else if (command == QLatin1String("resize")) {
        const QSize size(argument.section(QLatin1Char(' '), 1, 1).toInt(),
                         argument.section(QLatin1Char(' '), 2, 2).toInt());
        if (QPointer<QWidget> top = windowOfId(argument.section(QLatin1Char(' '), 0, 0)))
            action = [top, size] {
                if (top)
                    top->resize(size);
            };
    } else if (command == QLatin1String("fullscreen")) {
        if (QPointer<QWidget> top = windowOfId(argument))
            action = [top] {
                if (top)
                    top->setWindowState(top->windowState() ^ Qt::WindowFullScreen);
            };
    } else if (command == QLatin1String("close") && !argument.isEmpty()) {
        // That window closed as the window system closes it (its frame's close button, the
        // window manager's close key): the close enters where the platform's own does.
        if (QPointer<QWidget> top = windowOfId(argument))
            action = [top] {
                if (top && top->windowHandle())
                    QWindowSystemInterface::handleCloseEvent<
                        QWindowSystemInterface::SynchronousDelivery>(top->windowHandle());
            };
    } else if (command == QLatin1String("close")) {
        if (QPointer<QWidget> main = window)
            action = [main] {
                if (main)
                    main->close();
            };
    } else if (command == QLatin1String("quit")) {
        if (QPointer<QAction> item = findAction(kQuitItemText))
            action = [item] {
                if (item)
                    item->trigger();
                else
                    QCoreApplication::quit();
            };
        else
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
