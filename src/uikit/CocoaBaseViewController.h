// Base of every page, panel and popover controller: loads its view once, has the hooks its
// containers send, the shared reply check, the default-mode hop and a list of child
// controllers. Controllers are shared: create them with `create<T>()`.
#pragma once

#include "uikit/ControllerChildList.h"
#include "uikit/DefaultModeScheduler.h"
#include "uikit/DeferredDelete.h"
#include "uikit/JsonReplyCheck.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class BaseOperation;

class CocoaBaseViewController : public QObject,
                                public std::enable_shared_from_this<CocoaBaseViewController> {
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<CocoaBaseViewController>;

    // The parent's child list holds its children; a controller whose last holder lets go is
    // freed from the event loop.
    template <class T, class... Args> static std::shared_ptr<T> create(Args &&...args) {
        return makeDeferred<T>(std::forward<Args>(args)...);
    }

    CocoaBaseViewController();
    ~CocoaBaseViewController() override;

    // The view, loaded on first use (loadView, then viewDidLoad once). Once loaded, the
    // widget belongs to whichever widget tree it is placed in; when that tree destroys
    // it, this answers nullptr rather than building a second one.
    QWidget *view();
    bool isViewLoaded() const { return m_viewLoaded; }

    // Hooks the containers send when they have shown the page and before they remove it.
    virtual void didAppear(QObject *sender);
    virtual void didDisappear();

    // Calls `method` with `object` on the main thread after `delay` seconds, in the
    // default mode only (never inside this call; held during a modal run, an open menu
    // or a drag). The controller is kept alive until then.
    template <class C, class O, class A>
    void complete(void (C::*method)(A), O object, double delay) {
        C *self = static_cast<C *>(this);
        completeCall([self, method, object = std::move(object)] { (self->*method)(object); },
                     delay);
    }
    void completeCall(std::function<void()> call, double delay);

    // The reply check every API handler runs first: false, silently, for an error, an
    // answer that is not an envelope, or an err_code other than 200. The operation is not
    // read; handlers pass their callback's arguments straight through.
    static bool jsonProcess(const BaseOperation * /*operation*/, const QVariant &object,
                            const HttpError &error) {
        return JsonReplyCheck::passes(object, error);
    }

    // Child controllers.
    void addChildVC(const Ptr &child) { m_childs.add(this, child); }
    void removeChildVC(CocoaBaseViewController *child) { m_childs.removeAll(child); }
    void removeFromParentVC() { m_childs.removeFromParent(this); }
    CocoaBaseViewController *parentVC() const { return m_childs.parent(); }
    void setParentVC(CocoaBaseViewController *parent) { m_childs.setParent(parent); }
    template <class C> C *childVCByClass() const { return m_childs.template byClass<C>(); }
    CocoaBaseViewController *childVCByIndex(qsizetype index) const {
        return m_childs.byIndex(index);
    }
    const std::optional<QList<Ptr>> &childs() const { return m_childs.list(); }

    // A shared reference to this controller, or none when it was not made by create().
    Ptr sharedRef() { return weak_from_this().lock(); }

protected:
    // Builds the view; the default is an empty widget.
    virtual QWidget *loadView();
    // Runs once, after the view was built. Subclasses call the base first.
    virtual void viewDidLoad();

private:
    friend class ControllerChildList<CocoaBaseViewController>;
    ControllerChildList<CocoaBaseViewController> m_childs;
    QPointer<QWidget> m_view;
    bool m_viewLoaded = false;
};
