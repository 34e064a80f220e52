/*
 * Sets which answer keys fill a node, under the same names on both sides, and gives typed access
 * to the children the client keeps in it.
 */
#include "browse/TreeData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(TreeData)

std::shared_ptr<RestObjectMapping> TreeData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    for (const char *key :
         {"type", "jumpType", "nodePath", "nodeName", "nodeDesc", "videoId", "cameraId"})
        table->mapOneKey(QString::fromLatin1(key), QString::fromLatin1(key));
    // A node can have several icon URLs, so this key is mapped as a list, unlike the single values
    // around it.
    table->mapManyKey(QStringLiteral("icon"), QStringLiteral("icon"));
    table->mapOneKey(QStringLiteral("isExpandable"), QStringLiteral("isExpandable"));
    // children, pageCount and isEnd are the client's own and never come from an answer.
    return table;
}

void TreeData::setChildList(const std::shared_ptr<LHSafeMutableArray> &list) {
    setChildren(list ? QVariant::fromValue(list) : QVariant());
}

// 0 stands for children not loaded as well as for an empty list; childList() tells the two apart.
qint64 TreeData::childCount() const {
    const auto list = childList();
    return list ? list->count() : 0;
}

std::shared_ptr<TreeData> TreeData::childAt(qint64 index) const {
    const auto list = childList();
    return list ? list->objectAt<TreeData>(index) : nullptr;
}
