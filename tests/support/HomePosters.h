// The posters of the home page's template page that a click plays, for the tests and the
// start-up scenarios that click one as a user does.
#pragma once

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "browse/PosterGridCell.h"
#include "browse/TemplateData.h"
#include "browse/TemplateItemView.h"
#include "browse/TemplateViewController.h"
#include "uikit/MaskImageView.h"
#include "uikit/RowListView.h"

#include <QList>
#include <QString>

// A poster in view that a click plays, with the id of the video it plays.
struct PlayablePoster {
    MaskImageView *view = nullptr;
    QString videoId;
};

// The posters in view on `page` (none for no page) that play a video and whose centre is not
// covered, in the page's order.
inline QList<PlayablePoster> playablePosters(TemplateViewController *page) {
    QList<PlayablePoster> posters;
    if (!page || !page->tableView())
        return posters;
    const auto range = page->tableView()->rowsInView();
    for (int r = range.location; r < range.location + range.length; ++r) {
        auto *cell = qobject_cast<PosterGridCell *>(page->tableView()->viewAtRow(r));
        if (!cell)
            continue;
        for (int i = 0; i < cell->itemViews().size(); ++i) {
            const auto item = std::dynamic_pointer_cast<TemplateData>(
                cell->datas()->objectAtIndex(i).value<ArchivablePtr>());
            TemplateItemView *view = cell->itemViews()[i];
            if (item && item->jumpType().isEmpty() && view->isVisible() &&
                view->maskImageView()->visibleRegion().boundingRect().contains(
                    view->maskImageView()->rect().center()))
                posters.append(
                    {view->maskImageView(), QString::number(item->commonId().integer())});
        }
    }
    return posters;
}

// The first of them: null while the page shows none.
inline MaskImageView *playablePoster(TemplateViewController *page) {
    const QList<PlayablePoster> posters = playablePosters(page);
    return posters.isEmpty() ? nullptr : posters.first().view;
}
