/*
 * Judges a proposed text by length alone, so validate answers Acceptable or Invalid and never
 * Intermediate.
 */
#include "uikit/CustomTextFieldFormatter.h"

bool CustomTextFieldFormatter::isPartialStringValid(const QString &proposed) const {
    return quint64(proposed.size()) <= quint64(quint32(m_maxLength));
}

QValidator::State CustomTextFieldFormatter::validate(QString &input, int &) const {
    return isPartialStringValid(input) ? Acceptable : Invalid;
}
