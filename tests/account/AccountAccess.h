// The main window as the account screens see it in tests: a root view with a record
// button in it, and a record of the moves, modal stops and purges they ask for.
#pragma once

#include "uikit/CocoaBaseViewController.h"
#include "uikit/MainWindowAccess.h"

#include <QPushButton>
#include <QStringList>

#include <functional>

class AccountAccess : public MainWindowAccess {
public:
    static constexpr QSize kMainSize{1120, 720};
    static constexpr QRect kButtonFrame{900, 14, 32, 32};

    std::shared_ptr<CocoaBaseViewController> main =
        CocoaBaseViewController::create<CocoaBaseViewController>();
    QPushButton *button = nullptr;
    QStringList played;
    int purges = 0;
    int refreshes = 0;
    int stops = 0;
    qint64 code = 0;
    // Called where the modal run would start; the run itself does not happen.
    std::function<void(const CocoaBaseWindowController::Ptr &)> onModal;

    AccountAccess() {
        main->view()->resize(kMainSize);
        button = new QPushButton(main->view());
        button->setGeometry(kButtonFrame);
    }

    CocoaBaseViewController *mainViewController() const override { return main.get(); }
    QWidget *playRecordBtn() const override { return button; }
    qint64 runModalChildWindow(const CocoaBaseWindowController::Ptr &child) override {
        if (onModal)
            onModal(child);
        return code;
    }
    void stopModalWithUserCode() override { ++stops; }
    qint64 userWindowModalCode() const override { return code; }
    void playVideo(const QString &id) override { played << id; }
    void refreshLocalRecords() override { ++refreshes; }
    void purge() override { ++purges; }
};
