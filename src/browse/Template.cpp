/*
 * Builds the two page requests and the table that turns their answers into rows. Both requests go
 * through the same mapping and differ in path and parameter, so a change to makeObjectMapping
 * affects channel and subject pages alike.
 */
#include "browse/Template.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "browse/TemplateItem.h"

#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"

VYRO_MODEL_IMPL(Template)

std::shared_ptr<RestObjectMapping> Template::makeObjectMapping(const ModelClass &self) {
    // The row relation goes on a clone, which keeps it out of the envelope table that MacJsonData
    // itself uses.
    auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
    table->connectMany(MacJsonData::DataKey, TemplateItem::restObjectMapping(),
                       MacJsonData::DataKey);
    return table;
}

std::shared_ptr<MacJsonHttpOperation> Template::buildOperation(QObject *delegate,
                                                               const QString &channelId) {
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kPath),
        {{QString::fromLatin1(kChannelIdKey), channelId}}, restObjectMapping(), true);
}

std::shared_ptr<MacJsonHttpOperation> Template::buildSubOperation(QObject *delegate,
                                                                  qint64 subjectId) {
    return MacJsonHttpOperation::buildOperation(
        delegate, QStringLiteral("GET"), QString::fromLatin1(kSubPath),
        {{QString::fromLatin1(kSubjectIdKey), QString::number(subjectId)}}, restObjectMapping(),
        true);
}

// Rows are read from the envelope's data, where the mapping's connectMany puts them.
std::shared_ptr<LHSafeMutableArray> Template::items() const {
    return data().safeList();
}
