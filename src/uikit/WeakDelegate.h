// A delegate held weakly: the object behind the interface is a QObject, and the reference
// reads as null once that object is gone, so a view never calls into a controller that
// went away before it. A delegate that is not a QObject is not taken.
#pragma once

#include <QObject>
#include <QPointer>

template <class Interface> class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(Interface *delegate) { *this = delegate; }
    WeakDelegate &operator=(Interface *delegate) {
        m_object = dynamic_cast<QObject *>(delegate);
        m_delegate = m_object ? delegate : nullptr;
        return *this;
    }
    Interface *get() const { return m_object ? m_delegate : nullptr; }
    Interface *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> m_object;
    Interface *m_delegate = nullptr;
};
