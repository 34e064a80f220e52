// The check every API reply handler runs first: the answer counts only when no error
// came with it and it is an envelope whose err_code reads as 200. Stateless, so it may
// run on whichever thread delivers the answer; a failure is a quiet false.
#pragma once

#include "platform/HttpError.h"

#include <QList>
#include <QVariant>

#include <optional>

class JsonReplyCheck {
public:
    // `object` is what the operation delivered: a mapped envelope (as ArchivablePtr),
    // the raw body bytes, or nothing. The envelope's data is not looked at, so a 200
    // without data passes.
    static bool passes(const QVariant &object, const HttpError &error);

    // The service's result codes the client names, with their descriptions, in order;
    // only 200 passes the check.
    struct ResultCode {
        qint64 code;
        QString description;
    };
    static const QList<ResultCode> &resultCodes();
    // The description of a named code, or nothing for any other code.
    static std::optional<QString> descriptionForResultCode(qint64 code);
};
