// The child controllers of a page or window controller and the weak link back to the parent:
// owning references to the children, lookup by class (subclasses match) and by index. `T` is
// the controller base; it keeps its list as `m_childs` and befriends this class.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

template <class T> class ControllerChildList {
public:
    using Ptr = std::shared_ptr<T>;

    // Lists `child` under `owner` (whose list this is) and points the child back at it; a
    // child added twice is listed twice.
    void add(T *owner, const Ptr &child) {
        if (!child)
            return;
        child->m_childs.m_parent = owner;
        if (!m_list)
            m_list.emplace();
        m_list->append(child);
    }
    // Removes every entry of `child`; true when there was one.
    bool removeAll(const T *child) {
        if (!m_list)
            return false;
        return m_list->removeIf([child](const Ptr &p) { return p.get() == child; }) > 0;
    }
    // Takes `owner` (whose list this is) out of its parent's list; the link back stays.
    void removeFromParent(const T *owner) {
        if (m_parent)
            m_parent->m_childs.removeAll(owner);
    }
    T *parent() const { return m_parent; }
    void setParent(T *parent) { m_parent = parent; }

    template <class C> C *byClass() const {
        if (!m_list)
            return nullptr;
        for (const Ptr &p : *m_list)
            if (auto *c = dynamic_cast<C *>(p.get()))
                return c;
        return nullptr;
    }
    T *byIndex(qsizetype index) const {
        if (!m_list || index < 0 || index >= m_list->size())
            return nullptr;
        return m_list->at(index).get();
    }
    // The list itself, or nothing before the first child was added.
    const std::optional<QList<Ptr>> &list() const { return m_list; }
    // Empties and drops the list and forgets the parent; children nobody else holds go
    // away (later, from the event loop).
    void clear() {
        m_parent = nullptr;
        if (!m_list)
            return;
        QList<Ptr> dropped = std::move(*m_list);
        m_list.reset();
        dropped.clear();
    }

private:
    std::optional<QList<Ptr>> m_list;
    QPointer<T> m_parent;
};
