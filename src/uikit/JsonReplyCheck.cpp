#include "uikit/JsonReplyCheck.h"

#include "BaseKit/utils/Archivable.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

bool JsonReplyCheck::passes(const QVariant &object, const HttpError &error) {
    if (error)
        return false;
    const auto envelope = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    if (!envelope)
        return false;
    // A missing code reads as 0; a text code such as "200" reads as its number.
    return envelope->err_code().integer() == MacJsonData::SuccessCode;
}
