// The user centre's favourites tab: the four favourite requests to the server (list,
// add, remove, sync); it reads their result codes and draws nothing yet.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MacJsonData;
class MacJsonHttpOperation;

class UserCenterFavoriteView : public QWidget, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr double kLaterAnswerDelay = 0.8;

    static UserCenterFavoriteView *loadFromNib();
    ~UserCenterFavoriteView() override;

    void requestFavoriteListByDictionary(const std::optional<QVariantMap> &params);
    void requestAddFavoriteItemByDictionary(const std::optional<QVariantMap> &params);
    void requestRemoveFavoriteItemByDictionary(const std::optional<QVariantMap> &params);
    void requestSysByDictionary(const std::optional<QVariantMap> &params);
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;

    // Each reads the answer's result code and changes nothing.
    void processFavoriteListOperation(const std::shared_ptr<MacJsonData> &answer);
    void processAddFavoriteItemOperation(const std::shared_ptr<MacJsonData> &answer);
    void processRemoveFavoriteItemOperation(const std::shared_ptr<MacJsonData> &answer);
    void processSysOperation(const std::shared_ptr<MacJsonData> &answer);

    QVariantList favoriteListArr() const { return m_favoriteListArr; }
    // The answers handled so far, by request (list, add, remove, sync), for tests.
    int handledAnswers() const { return m_handled; }

private:
    using Builder =
        std::function<std::shared_ptr<MacJsonHttpOperation>(QObject *, const QVariantMap &)>;
    struct Request {
        std::shared_ptr<MacJsonHttpOperation> operation;
        bool isFirst = true;
        void (UserCenterFavoriteView::*process)(const std::shared_ptr<MacJsonData> &);
    };
    UserCenterFavoriteView();
    void request(Request &slot, const Builder &build, const std::optional<QVariantMap> &params);

    QVariantList m_favoriteListArr;
    Request m_favoriteList{{}, true, &UserCenterFavoriteView::processFavoriteListOperation};
    Request m_addFavoriteItem{{}, true, &UserCenterFavoriteView::processAddFavoriteItemOperation};
    Request m_removeFavoriteItem{
        {}, true, &UserCenterFavoriteView::processRemoveFavoriteItemOperation};
    Request m_sys{{}, true, &UserCenterFavoriteView::processSysOperation};
    int m_handled = 0;
};
