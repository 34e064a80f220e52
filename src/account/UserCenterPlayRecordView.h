// The user centre's play-history tab: asks the server for the account's play history
// and keeps the answer's groups; it draws none of them yet.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QWidget>

#include <memory>
#include <optional>

class MacJsonData;
class PlayRecordPlayHistory;
class MacJsonHttpOperation;

class UserCenterPlayRecordView : public QWidget, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr double kLaterAnswerDelay = 0.8;

    static UserCenterPlayRecordView *loadFromNib();
    ~UserCenterPlayRecordView() override;

    // Nothing for an absent dictionary; otherwise replaces the running request.
    void requestPlayRecordByDictionary(const std::optional<QVariantMap> &params);
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processPlayRecordOperation(const std::shared_ptr<MacJsonData> &answer);

    QList<std::shared_ptr<PlayRecordPlayHistory>> playRecordArr() const { return m_playRecordArr; }
    bool isFirstGetPlayRecord() const { return m_isFirstGetPlayRecord; }

private:
    UserCenterPlayRecordView();
    void handlerPlayHistory() {}

    QList<std::shared_ptr<PlayRecordPlayHistory>> m_playRecordArr;
    std::shared_ptr<MacJsonHttpOperation> m_playRecordOperation;
    bool m_isFirstGetPlayRecord = true;
};
