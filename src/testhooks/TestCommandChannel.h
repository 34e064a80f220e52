// Lets a test drive the running client through its standard input, one command a line,
// and answers each on standard output as "hook: <command> <result>" once the event loop
// has carried it out. Used only when VYROTV_TEST_COMMANDS is set, and built only into
// clients made for tests (VYRO_TEST_HOOKS). It also applies the tests' time-out scale
// (VYROTV_TIMEOUT_SCALE) to the requests and the player, so a hang times out in seconds.
//
// Commands:
//   ping <n>               a key press and release go through the main window first
//   play <videoId>         the VOD screen plays the video
//   live <liveId> <camId>  the live screen plays the channel
//   library <libId>        the catalogue screen opens the library
//   search <words>         the search page searches
//   home                   back to the home page
//   trigger <text>         the window's menu action of that text
//   click <text>           the visible button of that text (a child window's too)
//   quit                   the menu's quit
#pragma once

#include <QObject>

class QSocketNotifier;

class TestCommandChannel : public QObject {
public:
    static constexpr const char *kEnvironmentVariable = "VYROTV_TEST_COMMANDS";
    static constexpr const char *kTimeoutScaleVariable = "VYROTV_TIMEOUT_SCALE";

    static void installFromEnvironment();

private:
    TestCommandChannel();
    void readCommands();
    void run(const QString &line);
    static void reply(const QString &command, const QString &result);

    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
};
