/*
 * Strips the ticket from text in two passes: first by parameter name, then by the value the
 * provider returns, which also catches it outside a query.
 */
#include "platform/LogRedaction.h"

#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

namespace {

QMutex &providerMutex() {
    static QMutex mutex;
    return mutex;
}

LogRedaction::TicketProvider &provider() {
    static LogRedaction::TicketProvider p;
    return p;
}

} // namespace

void LogRedaction::setTicketProvider(TicketProvider p) {
    QMutexLocker lock(&providerMutex());
    provider() = std::move(p);
}

QString LogRedaction::redact(const QString &text) {
    TicketProvider p;
    {
        QMutexLocker lock(&providerMutex());
        // Copied so that the provider runs unlocked; one that logs would otherwise come back here
        // and deadlock on the non-recursive mutex.
        p = provider();
    }
    return redact(text, p ? p() : QString());
}

QString LogRedaction::redact(const QString &text, const QString &ticket) {
    static const QRegularExpression ticketParameter(QStringLiteral("(^|[?&])ticket=[^&#\\s]*"));
    QString result = text;
    // The captured separator is put back: /p?ticket=ab&x=1 becomes /p?ticket=&x=1.
    result.replace(ticketParameter, QStringLiteral("\\1ticket="));
    if (!ticket.isEmpty()) {
        result.replace(ticket, QString());
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(ticket));
        // Percent escapes may be written in either case, such as %2F and %2f.
        if (encoded != ticket)
            result.replace(encoded, QString(), Qt::CaseInsensitive);
    }
    return result;
}
