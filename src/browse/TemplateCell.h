// Base of every template row cell: keeps the row's items and the page's tap callback.
// A cell is built once per class (initCell wires its views), then filled each time its
// row is shown; a click on an item reports the item, and a clicked sub-entry as ext.
#pragma once

#include "uikit/CocoaXIBCell.h"

#include <QVariant>

#include <functional>
#include <memory>

class LHSafeMutableArray;

class TemplateCell : public CocoaXIBCell {
    Q_OBJECT
public:
    using TapBlock = std::function<void(const QVariant &data, const QVariant &ext)>;

    explicit TemplateCell(QWidget *parent = nullptr);

    // Keeps the list itself (not a copy) and the callback; subclasses then fill their views.
    virtual void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock);

    std::shared_ptr<LHSafeMutableArray> datas() const { return m_datas; }
    const TapBlock &tapBlock() const { return m_tapBlock; }

protected:
    // The item at `index`, null when out of range; reports it with no ext when there is a
    // callback.
    QVariant itemAt(qint64 index) const;
    void tap(const QVariant &data, const QVariant &ext = {}) const;

private:
    std::shared_ptr<LHSafeMutableArray> m_datas;
    TapBlock m_tapBlock;
};
