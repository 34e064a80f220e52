// The catalogue screen of one library, in the home page's content slot: asks for the filter
// definitions, then the library's first page, and again on paging, filter and order changes,
// one request at a time. Its close button puts a template page back into the slot.
#pragma once

#include "search/BaseLibViewController.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "uikit/BaseButton.h"

#include <QPointer>

#include <memory>

class LibViewListCategory;
class LibViewListCategoryOperation;
class LibViewListOperation;
class MacJsonHttpOperation;

class LibViewController : public BaseLibViewController, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr double kCategoryDelaySeconds = 0;
    static constexpr double kListDelaySeconds = 0.8;
    static constexpr double kErrorDelaySeconds = 0.5;

    LibViewController();
    ~LibViewController() override;

    void didAppear(QObject *sender) override;
    void didDisappear() override;

    // Sets the library and asks for the filter definitions.
    void initLibView(qint32 libId);
    // Opens a library: spinner, filter definitions, then its first page.
    void resetWithLibId(qint32 libId);
    void requestListCategory();
    void requestCategoryInfoWithDictionary(const QVariantMap &parameters);

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processError(const QVariant &object);
    void processListCategoryOperation(std::shared_ptr<LibViewListCategoryOperation> answer);
    void processListOperation(std::shared_ptr<LibViewListOperation> answer);

    void clickCloseBtn();
    // Asks for a further page (`more`) or for the first page of a new query.
    void updateData(bool more);
    void updateMoreData() override;
    void changeFilterCondition() override;

    std::shared_ptr<LibViewListCategory> listCategory() const { return m_listCategory; }
    MacJsonHttpOperation *listCategoryOperation() const { return m_listCategoryOperation.get(); }
    MacJsonHttpOperation *libViewListOperation() const { return m_libViewListOperation.get(); }

    QWidget *typeSelectView() const { return m_typeSelectView; }
    void setTypeSelectView(QWidget *view) { m_typeSelectView = view; }
    QWidget *chooseTypeView() const { return m_chooseTypeOutlet; }
    void setChooseTypeView(QWidget *view) { m_chooseTypeOutlet = view; }
    QWidget *closeButtonView() const { return m_closeButtonView; }
    void setCloseButtonView(QWidget *view) { m_closeButtonView = view; }
    QWidget *resultView() const { return m_resultView; }
    void setResultView(QWidget *view) { m_resultView = view; }
    BaseButton *closeButton() const { return m_closeButton; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    static void cancel(std::shared_ptr<MacJsonHttpOperation> &operation);

    std::shared_ptr<LibViewListCategory> m_listCategory;
    std::shared_ptr<MacJsonHttpOperation> m_listCategoryOperation;
    std::shared_ptr<MacJsonHttpOperation> m_libViewListOperation;
    QPointer<QWidget> m_typeSelectView;
    QPointer<QWidget> m_chooseTypeOutlet;
    QPointer<QWidget> m_closeButtonView;
    QPointer<QWidget> m_resultView;
    QPointer<BaseButton> m_closeButton;
};
