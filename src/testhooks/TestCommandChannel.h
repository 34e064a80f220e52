// Lets a test drive the running client through its standard input, one command a line, each
// answered on standard output. Used only when VYROTV_TEST_COMMANDS is set, and built only into
// clients made for tests (VYRO_TEST_HOOKS).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSocketNotifier;
class QWidget;

class TestCommandChannel : public QObject {
public:
    static constexpr const char *kEnvironmentVariable = "VYROTV_TEST_COMMANDS";
    static constexpr const char *kTimeoutScaleVariable = "VYROTV_TIMEOUT_SCALE";

    // Scales the requests' and the player's time-outs by VYROTV_TIMEOUT_SCALE, so a hang in a
    // test times out in seconds; call before the first request.
    static void applyTimeoutScale();
    // Starts reading commands when the variable is set. Call it once the main window exists.
    static void installFromEnvironment();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TestCommandChannel();
    void readCommands();
    // One command line. Clicks, keys and wheel turns enter through the window system's entry
    // of the widget's window, as a user's do. The commands:
    // ping <n>               a key press and release go through the main window first
    // play <videoId>         the VOD screen plays the video
    // live <liveId> <camId>  the live screen plays the channel
    // library <libId>        the catalogue screen opens the library
    // search <words>         the search page searches
    // home                   back to the home page
    // trigger <text>         the window's menu action of that text
    // click <name>           the visible button of that text, or else the visible widget of
    //                        that object name, tool tip or text, clicked in its middle;
    //                        "<name>@<container>" looks only inside the widget <container>
    // clickat <name> <x> <y> a click at that point of the visible widget of that name
    // hover <name>           the pointer moved over the middle of that widget
    // wheel <name> <dy>      a wheel turn (in eighths of a degree) over that widget's middle
    // type <text>            the text typed, key by key, into the widget with the focus
    // key <keys>             a key combination ("Return", "Ctrl+F") pressed and released
    // shot <path>            the main window with every child window over it, as a PNG
    // state <name>           "ok visible=<0|1> enabled=<0|1> focus=<0|1> fullscreen=<0|1>
    //                        at=<x>,<y> text=<text>" (fullscreen: of the widget's window;
    //                        at: where it stands in its window)
    // widgets                every visible widget (class, name, text, frame) on stderr
    // close                  closes the main window, as its close button does
    // close <id>             closes that window as the window system does (a close that
    //                        enters through the window system's interface, spontaneous)
    // quit                   the menu's quit
    // windows                "ok <json>": every visible top-level window (its id, class,
    //                        object name, size, modal and fullscreen flags) with the visible
    //                        enabled widgets in it, each [kind, class, name, x, y, text]
    //                        where kind is "button", "row" (a row of a list) or "widget",
    //                        x, y is the middle of its visible part in the window and text
    //                        the start of its text
    // mouse <id> <x> <y> <left|right|double>
    //                        a click at that point of the window of that id (a minimized
    //                        window is shown again first, as the task bar does)
    // wheelat <id> <x> <y> <dy>  a wheel turn over that point of the window
    // press <keys>           a key combination pressed and released in the window with the
    //                        focus (the main window when none has it)
    // letters <text>         those ASCII letters typed the same way
    // resize <id> <w> <h>    the window resized, as a window manager resizes it
    // fullscreen <id>        the window in or out of full screen, as a window manager's
    //                        switch puts it
    // turn                   "ok <ms>": the longest turn of the event loop since the last ask,
    //                        less the time the machine kept the client waiting for a core
    void run(const QString &line);
    // "hook: <command> <result>": "ok" (perhaps followed by what the command reports),
    // "not-found", "no-window" or "unknown".
    static void reply(const QString &command, const QString &result);
    // "hook: window shown" / "hook: window hidden" as the main window comes and goes, and
    // "hook: player <act>" for each statistics event of the on-demand player.
    static void report(const QString &event);

    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    QPointer<QWidget> m_window;
    // A beat every few milliseconds: the longest gap between two is the longest turn.
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    qint64 m_longestTurnMs = 0;
    qint64 m_waitedForCoreMs = 0;
};
