/*
 * Keeps creator functions by class name, so an object can be built from its name.
 */
#include "uikit/NibFactory.h"

NibFactory &NibFactory::shared() {
    static NibFactory factory;
    return factory;
}

void NibFactory::registerCreator(const QString &className, Creator creator) {
    // A later registration under the same name replaces the earlier one.
    m_creators.insert(className, std::move(creator));
}

bool NibFactory::contains(const QString &className) const {
    return m_creators.contains(className);
}

QObject *NibFactory::create(const QString &className) const {
    const auto it = m_creators.constFind(className);
    // An unknown name and an empty creator both give null.
    if (it == m_creators.constEnd() || !*it)
        return nullptr;
    return (*it)();
}
