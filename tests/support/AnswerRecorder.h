// A delegate of the API request framework that keeps every answer it is given, for tests
// that run an operation against the fake service and read what it delivered.
#pragma once

#include "BaseKit/utils/Archivable.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QList>
#include <QObject>
#include <QTest>

#include <memory>

class AnswerRecorder : public QObject, public JsonHttpOperationDelegate {
public:
    QList<QVariant> answers;

    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &object,
                               const HttpError &) override {
        answers << object;
    }

    // Waits for the first answer: the mapped envelope as a T, or null.
    template <class T> std::shared_ptr<T> waitForAnswer(int timeoutMs = 10000) {
        if (!QTest::qWaitFor([this] { return !answers.isEmpty(); }, timeoutMs))
            return nullptr;
        return std::dynamic_pointer_cast<T>(answers.first().value<ArchivablePtr>());
    }
};
