// The ordered child list that page and window controllers keep: owning references to
// the children (a child added twice is listed twice), lookup by class in list order
// (subclasses match) and by index. Shared by both controller bases.
#pragma once

#include <QList>

#include <memory>
#include <optional>

template <class T> class ControllerChildList {
public:
    using Ptr = std::shared_ptr<T>;

    void append(const Ptr &child) {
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
    bool contains(const T *child) const {
        if (!m_list)
            return false;
        for (const Ptr &p : *m_list)
            if (p.get() == child)
                return true;
        return false;
    }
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
    // Empties and drops the list; children nobody else holds go away (later, from the
    // event loop).
    void clear() {
        if (!m_list)
            return;
        QList<Ptr> dropped = std::move(*m_list);
        m_list.reset();
        dropped.clear();
    }

private:
    std::optional<QList<Ptr>> m_list;
};
