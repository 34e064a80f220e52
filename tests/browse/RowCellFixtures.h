// Items, rows, pictures and a tap recorder for the row-cell tests.
#pragma once

#include "browse/TemplateCell.h"
#include "browse/TemplateData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "support/PosterRenderer.h"

#include <QImage>

namespace RowCellFixtures {

// Builds the inputs that row-cell tests feed to a cell and records what the cell's tap block
// reports. An item is a TemplateData held by shared pointer inside a QVariant, so dataOf() reaches
// the same object and withExt() alters the element it was given, not a copy. makeCell() finishes a
// cell of the given class with initCell() and its own static height before a test fills it.
inline QVariant item(const QString &name, const QString &desc = {}, const QString &pic = {},
                     const QString &icon = {}) {
    auto data = TemplateData::create();
    data->setName(name);
    data->setDesc(desc);
    data->setPicUrl(pic);
    data->setIcon(icon);
    return QVariant::fromValue(ArchivablePtr(data));
}

// The item behind a list element, to set what item() does not.
inline std::shared_ptr<TemplateData> dataOf(const QVariant &element) {
    return std::dynamic_pointer_cast<TemplateData>(element.value<ArchivablePtr>());
}

inline std::shared_ptr<LHSafeMutableArray> list(const QVariantList &items) {
    return std::make_shared<LHSafeMutableArray>(items);
}

// `element` with the sub-entries `ext`.
inline QVariant withExt(const QVariant &element, const QVariantList &ext) {
    dataOf(element)->setExt(QVariant::fromValue(list(ext)));
    return element;
}

inline QByteArray png(const QColor &color, QSize size = {32, 18}) {
    return PosterRenderer::solidPng(size, color);
}

struct Taps {
    QList<QPair<QVariant, QVariant>> calls;
    // The block keeps a pointer to this Taps, so the Taps must stay in place and outlive the cell
    // that holds the block.
    TemplateCell::TapBlock block() {
        return [this](const QVariant &d, const QVariant &e) { calls.append({d, e}); };
    }
};

template <class T> std::unique_ptr<T> makeCell(int width = 1280) {
    auto cell = std::make_unique<T>();
    cell->initCell();
    cell->resize(width, int(T::height()));
    return cell;
}

} // namespace RowCellFixtures
