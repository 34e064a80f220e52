// Base of every row view that is laid out on its own: a cell class is reused by its class
// name, built through the class-name factory, and has class-level row heights.
#pragma once

#include "uikit/NibFactory.h"
#include "uikit/RowListView.h"

#include <QWidget>

#include <functional>

class CocoaXIBCell : public QWidget {
    Q_OBJECT
public:
    explicit CocoaXIBCell(QWidget *parent = nullptr) : QWidget(parent) {}

    // Run once per cell object, right after a list built it.
    virtual void initCell() {}

    // The row height, and the first row's; a subclass hides them with its own.
    static double height() { return 0; }
    static double firstHeight() { return 0; }

    // The class name: every cell class declares Q_OBJECT and registers with registerCell<T>().
    template <class T> static QString reuseIdentifier() {
        return QString::fromLatin1(T::staticMetaObject.className());
    }
    template <class T> static void registerCell() { NibFactory::registerClass<T>(); }
    // A new cell of class T from the factory, carrying its identifier; nullptr when the
    // class is not registered.
    template <class T> static T *loadCell() {
        T *cell = NibFactory::load<T>();
        if (cell)
            RowListView::setViewIdentifier(cell, reuseIdentifier<T>());
        return cell;
    }
    // What every list does for a row: reuse a cell of class T, else load one and send
    // it initCell().
    template <class T> static T *dequeueCell(RowListView *list) {
        if (auto *reused = qobject_cast<T *>(list->makeViewWithIdentifier(reuseIdentifier<T>())))
            return reused;
        T *cell = loadCell<T>();
        if (cell)
            cell->initCell();
        return cell;
    }

    // A cell class as a value, for tables that pick the class per row at run time.
    struct CellClass {
        QString reuseIdentifier;
        std::function<double()> height;
        std::function<double()> firstHeight;
        std::function<CocoaXIBCell *(RowListView *)> dequeue;
    };
    template <class T> static CellClass cellClass() {
        return CellClass{reuseIdentifier<T>(), [] { return double(T::height()); },
                         [] { return double(T::firstHeight()); },
                         [](RowListView *list) -> CocoaXIBCell * { return dequeueCell<T>(list); }};
    }
};
