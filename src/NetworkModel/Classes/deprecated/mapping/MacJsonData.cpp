/*
 * Implements the answer envelope: whether it counts as a success, how many items it holds, and how
 * it is copied and archived. Copying and archiving handle just the three envelope values, and both
 * take err_msg from its raw slot instead of through the text accessor.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

#include "BaseKit/utils/KeyedArchiver.h"

VYRO_MODEL_IMPL(MacJsonData)

std::shared_ptr<RestObjectMapping> MacJsonData::makeObjectMapping(const ModelClass &self) {
    auto table = RestObjectMapping::mappingWithClass(self);
    table->mapOneProperties({ErrCodeKey, ErrMsgKey, DataKey});
    return table;
}

qint64 MacJsonData::count() const {
    const ModelValue d = data();
    return d.isList() ? d.count() : 0;
}

bool MacJsonData::isValid() const {
    return !data().isNull() && err_code().integer() == SuccessCode;
}

std::shared_ptr<MacJsonData> MacJsonData::mutableCopy() const {
    // Creating through modelClass() gives the copy the endpoint's own class; the cast yields null
    // when that class does not create a MacJsonData.
    auto copy = std::dynamic_pointer_cast<MacJsonData>(modelClass().create());
    if (!copy)
        return nullptr;
    copy->setErr_code(err_code().variant());
    copy->setValue(vyroSlot_err_msg(), value(vyroSlot_err_msg()));
    const ModelValue d = data();
    if (auto list = d.safeList())
        copy->setData(QVariant::fromValue(std::make_shared<LHSafeMutableArray>(*list)));
    else
        copy->setData(d.variant());
    return copy;
}

void MacJsonData::encodeWithCoder(KeyedArchiver &coder) const {
    // This replaces the base class's walk over all declared properties, so properties added by a
    // derived class are archived only if that class overrides both coder methods.
    coder.encodeObject(err_code().variant(), ErrCodeKey);
    coder.encodeObject(ModelValue::plainVariant(value(vyroSlot_err_msg())), ErrMsgKey);
    coder.encodeObject(data().variant(), DataKey);
}

void MacJsonData::initWithCoder(const KeyedUnarchiver &coder) {
    setErr_code(coder.decodeObjectForKey(ErrCodeKey));
    setValue(vyroSlot_err_msg(), coder.decodeObjectForKey(ErrMsgKey));
    setData(coder.decodeObjectForKey(DataKey));
}
