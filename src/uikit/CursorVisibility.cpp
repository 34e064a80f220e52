/*
 * Keeps its state in two dynamic properties on the view itself, a hidden flag and the cursor to
 * restore, so it holds no table of views and the state goes when the view does.
 */
#include "uikit/CursorVisibility.h"

#include <QCursor>
#include <QWidget>

namespace {
constexpr const char *kHiddenProperty = "vyroCursorHidden";
constexpr const char *kOwnCursorProperty = "vyroCursorBeforeHiding";
} // namespace

void CursorVisibility::hide(QWidget *view) {
    // A second hide must stop here: it would otherwise save the blank cursor as the view's own.
    if (!view || isHidden(view))
        return;
    // A cursor the view set itself comes back; otherwise it inherits again.
    view->setProperty(kOwnCursorProperty, view->testAttribute(Qt::WA_SetCursor)
                                              ? QVariant::fromValue(view->cursor())
                                              : QVariant());
    view->setProperty(kHiddenProperty, true);
    view->setCursor(Qt::BlankCursor);
}

void CursorVisibility::unhide(QWidget *view) {
    if (!view || !isHidden(view))
        return;
    const QVariant own = view->property(kOwnCursorProperty);
    if (own.isValid())
        view->setCursor(own.value<QCursor>());
    else
        view->unsetCursor();
    // An invalid QVariant removes a dynamic property.
    view->setProperty(kHiddenProperty, QVariant());
    view->setProperty(kOwnCursorProperty, QVariant());
}

bool CursorVisibility::isHidden(const QWidget *view) {
    return view && view->property(kHiddenProperty).toBool();
}
