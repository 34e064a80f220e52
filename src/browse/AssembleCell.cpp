/*
 * Chooses the cell class and height for a row layout and holds what the concrete row cells share.
 * A list asks for the class by layout name, dequeues a cell and fills it with setContent. A click
 * then goes through report, which looks the entry up in the stored list and passes it to the
 * stored callback.
 */
#include "browse/AssembleCell.h"

#include "browse/AssembleData.h"
#include "browse/MultiAssembleCell.h"
#include "browse/SingleAssembleCell.h"
#include "browse/TextAssembleCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

namespace {
template <class T> CocoaXIBCell::CellClass registeredClass() {
    CocoaXIBCell::registerCell<T>();
    return CocoaXIBCell::cellClass<T>();
}
} // namespace

AssembleCell::AssembleCell(QWidget *parent) : CocoaXIBCell(parent) {}

// Function-local statics register the three classes on the first call only, and the returned
// pointers stay valid for the rest of the run.
const CocoaXIBCell::CellClass *AssembleCell::cellClassForType(const QString &type) {
    static const CellClass single = registeredClass<SingleAssembleCell>();
    static const CellClass grid = registeredClass<MultiAssembleCell>();
    static const CellClass text = registeredClass<TextAssembleCell>();
    const QString key = type.toLower();
    if (key == QLatin1String("single"))
        return &single;
    if (key == QLatin1String("grid"))
        return &grid;
    if (key == QLatin1String("row"))
        return &text;
    return nullptr;
}

double AssembleCell::heightForType(const QString &type, qint64 row) {
    const CellClass *cls = cellClassForType(type);
    if (!cls)
        return kUnknownRowHeight;
    // The top row can have its own height, so the row index matters as well as the layout.
    return row == 0 ? cls->firstHeight() : cls->height();
}

void AssembleCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                              TapBlock tapBlock) {
    m_datas = datas;
    m_row = row;
    m_tapBlock = std::move(tapBlock);
}

std::shared_ptr<AssembleData> AssembleCell::entryAt(qint64 index) const {
    return m_datas ? m_datas->objectAt<AssembleData>(index) : nullptr;
}

qint64 AssembleCell::entryCount() const {
    return m_datas ? m_datas->count() : 0;
}

void AssembleCell::report(qint64 column) {
    const auto entry = entryAt(column);
    if (entry && m_tapBlock)
        m_tapBlock(entry, m_row, column);
}
