// Creates QObjects that are shared by reference count and freed from the event loop
// once the last reference goes, never inside the steps of the caller that dropped it:
// a caller that removes a controller may go on using it until it returns.
#pragma once

#include <QObject>

#include <memory>
#include <utility>

template <class T, class... Args> std::shared_ptr<T> makeDeferred(Args &&...args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...),
                              [](T *object) { object->deleteLater(); });
}
