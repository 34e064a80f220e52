// Base of every window controller: builds its window once, has the hooks its containers send,
// the shared reply check, the default-mode hop and a list of child window controllers.
// Created with `create<T>()`, like the page controllers, and freed the same way.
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

class CocoaBaseWindowController : public QObject,
                                  public std::enable_shared_from_this<CocoaBaseWindowController> {
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<CocoaBaseWindowController>;

    template <class T, class... Args> static std::shared_ptr<T> create(Args &&...args) {
        return makeDeferred<T>(std::forward<Args>(args)...);
    }

    CocoaBaseWindowController();
    ~CocoaBaseWindowController() override;

    // The window, built on first use (loadWindow, then windowDidLoad once); nullptr once
    // something else destroyed it.
    QWidget *window();
    bool isWindowLoaded() const { return m_windowLoaded; }

    virtual void didAppear(QObject *sender);
    virtual void didDisappear();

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

    void addChildWC(const Ptr &child) { m_childs.add(this, child); }
    void removeByChildWC(CocoaBaseWindowController *child) { m_childs.removeAll(child); }
    void removeFromParentWC() { m_childs.removeFromParent(this); }
    CocoaBaseWindowController *parentWC() const { return m_childs.parent(); }
    void setParentWC(CocoaBaseWindowController *parent) { m_childs.setParent(parent); }
    template <class C> C *childWCByClass() const { return m_childs.template byClass<C>(); }
    const std::optional<QList<Ptr>> &childs() const { return m_childs.list(); }

    Ptr sharedRef() { return weak_from_this().lock(); }

protected:
    // Builds the window; the default is an empty top-level widget.
    virtual QWidget *loadWindow();
    virtual void windowDidLoad();

private:
    friend class ControllerChildList<CocoaBaseWindowController>;
    ControllerChildList<CocoaBaseWindowController> m_childs;
    QPointer<QWidget> m_window;
    bool m_windowLoaded = false;
};
