/*
 * Holds the list and callback that subclasses use through itemAt and tap.
 */
#include "browse/TemplateCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <utility>

TemplateCell::TemplateCell(QWidget *parent) : CocoaXIBCell(parent) {}

void TemplateCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) {
    m_datas = datas;
    m_tapBlock = std::move(tapBlock);
}

QVariant TemplateCell::itemAt(qint64 index) const {
    // A missing list or negative index is answered here; the upper bound is left to objectAtIndex.
    return m_datas && index >= 0 ? m_datas->objectAtIndex(index) : QVariant();
}

void TemplateCell::tap(const QVariant &data, const QVariant &ext) const {
    if (m_tapBlock)
        m_tapBlock(data, ext);
}
