// The envelope of every JSON API answer ({err_code, err_msg, data}) and the base of every
// endpoint class.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class MacJsonData : public MacRestAutoMappingObject {
    VYRO_MODEL(MacJsonData, MacRestAutoMappingObject)
    VYRO_NUMBER(err_code, setErr_code)
    VYRO_TEXT(err_msg, setErr_msg)
    VYRO_ANY(data, setData)

public:
    static inline const QString ErrCodeKey = QStringLiteral("err_code");
    static inline const QString ErrMsgKey = QStringLiteral("err_msg");
    static inline const QString DataKey = QStringLiteral("data");
    static constexpr qint64 SuccessCode = 200;

    // The number of elements when data is a list; 0 otherwise.
    qint64 count() const;
    // Data holds something and err_code's integer value is 200 (the text "200" included).
    bool isValid() const override;
    // A new envelope of the same class; a list in data is copied into a new list.
    std::shared_ptr<MacJsonData> mutableCopy() const;

    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(const KeyedUnarchiver &coder) override;

    // The envelope table for `self`: three plain entries, each key to its namesake. An endpoint
    // class's own makeObjectMapping clones it (cloneWithClass) and connects DataKey to its item
    // table (connectMany).
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);
};
