// What the poster cells read of an item: a title, a picture, a corner badge and a
// description. Template items, catalogue items and search items all answer these.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class PosterItem {
public:
    virtual ~PosterItem() = default;
    virtual QString name() const = 0;
    virtual QString picUrl() const = 0;
    virtual QString icon() const = 0;
    virtual QString desc() const = 0;

    // The poster item held in a list element (a model object), or null.
    static std::shared_ptr<PosterItem> fromVariant(const QVariant &element);
};
