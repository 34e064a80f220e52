/*
 * Draws a random number from 123400 to 9999998 as text; values can repeat, so uniqueness is not
 * guaranteed.
 */
#include "BaseKit/utils/StringGUID.h"

#include <QRandomGenerator>

QString StringGUID::GUID() {
    constexpr quint32 span = 9876599, base = 123400;
    return QString::number(QRandomGenerator::global()->generate() % span + base);
}
