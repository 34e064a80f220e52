// What every transfer of the run shares, whichever thread and connection budget it goes on:
// libcurl's set-up, one in-memory cookie engine (never written to disk), the caches of
// names and TLS sessions, and the request headers the client adds to each request.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

typedef void CURL;
struct curl_slist;

class HttpSession {
public:
    // Sets up libcurl (and the TLS library under it), once: as the application object is
    // made, on the main thread, in every program that sends requests (set up on a thread
    // that ends first, the TLS library leaves that thread's state behind); a transfer made
    // without an application object sets it up itself.
    static void setUp();

    // Sets up libcurl once (any thread) and gives what `easy` shares with the run's other
    // transfers: the cookies, the names and TLS sessions, the TLS rules, the tests' seams.
    // Returns what `easy` must keep until it ends (nullptr or a list for curl_slist_free_all).
    static curl_slist *configure(CURL *easy);

    // "Accept-Language": the locale's languages, most wanted first.
    static QByteArray acceptLanguage();

    // Tests: authorities (PEM) trusted beside the system's; empty for none.
    static void setExtraAuthorities(const QByteArray &pem);
    // Tests: `host` at `port` resolves to `addresses`, tried in that order, in place of the
    // system's answer; an empty list forgets it.
    static void setHostAddresses(const QString &host, quint16 port,
                                 const QList<QHostAddress> &addresses);
};
