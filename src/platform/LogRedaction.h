// Cuts the sign-in ticket out of every text that is about to be logged: the value of any
// "ticket" query parameter (the name and "=" stay) and every occurrence of the current
// ticket itself, plain or percent-encoded, wherever it appears in a key, URL or body.
#pragma once

#include <QString>

#include <functional>

class LogRedaction {
public:
    // Gives the current ticket ("" when signed out). Called from any thread.
    using TicketProvider = std::function<QString()>;

    static void setTicketProvider(TicketProvider provider);
    static QString redact(const QString &text);
    static QString redact(const QString &text, const QString &ticket);
};
