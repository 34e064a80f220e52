// The row cells of the related-video and camera lists and their common base: a cell shows the
// entries of one row, reports a click as (entry, row, column) through its tap callback, and
// shows the playing look on the entry its list names.
#pragma once

#include "uikit/CocoaXIBCell.h"

#include <QColor>

#include <functional>
#include <memory>

class AssembleData;
class LHSafeMutableArray;

class AssembleCell : public CocoaXIBCell {
    Q_OBJECT
public:
    using TapBlock =
        std::function<void(const std::shared_ptr<AssembleData> &, qint64 row, qint64 column)>;

    static QColor orange() { return QColor(248, 142, 27); }
    static QColor midGrey() { return QColor(153, 153, 153); }
    static QColor lightGrey() { return QColor(187, 187, 187); }

    explicit AssembleCell(QWidget *parent = nullptr);

    // The cell class of a row layout ("single", "grid", "row", case ignored), or nullptr
    // for any other: such a row has no view and is 1 point high.
    static const CellClass *cellClassForType(const QString &type);
    static constexpr double kUnknownRowHeight = 1;
    // The height of row `row` of that layout.
    static double heightForType(const QString &type, qint64 row);

    // Refilling keeps the playing look until setNormalStatus clears it.
    virtual void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                            TapBlock tapBlock);
    virtual void setNormalStatus(qint64 /*column*/) {}
    virtual void setSelectStatus(qint64 /*column*/) {}

    std::shared_ptr<LHSafeMutableArray> datas() const { return m_datas; }
    const TapBlock &tapBlock() const { return m_tapBlock; }
    qint64 row() const { return m_row; }

protected:
    std::shared_ptr<AssembleData> entryAt(qint64 index) const;
    qint64 entryCount() const;
    // The entry at `column` goes to the tap callback, when there is one and a callback.
    void report(qint64 column);

private:
    std::shared_ptr<LHSafeMutableArray> m_datas;
    TapBlock m_tapBlock;
    qint64 m_row = 0;
};
