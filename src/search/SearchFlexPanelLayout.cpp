/*
 * Computes the drop-down's height and the positions of its rows and separators from counts alone,
 * stacking upward: words, the hot header when not typing, then any history and its header.
 */
#include "search/SearchFlexPanelLayout.h"

SearchFlexPanelLayout SearchFlexPanelLayout::layout(int words, int history, bool typing,
                                                    double fullHeight, double line1Height,
                                                    double line2Height) {
    SearchFlexPanelLayout result;
    words = std::max(words, 0);
    history = std::max(history, 0);
    if (words == 0 && history == 0) {
        result.close = true;
        return result;
    }
    if (history == 0) {
        // While typing, each word short of eight takes one row off: with fullHeight 400 and 3
        // words, 272 - 5 * 23 = 157.
        result.height =
            typing ? fullHeight * kAutoCompleteHeightRatio - (kMaxRows - words) * kRowHeight
                   : fullHeight * kHotHeightRatio;
        result.backgroundFillsPanel = true;
    } else {
        result.height = fullHeight;
    }

    const double t = (typing && history == 0) ? 6 : 16;
    for (int i = 0; i < words; ++i)
        result.rows.append({Word, i, t + kRowHeight * i});
    double y = t + kRowHeight * words;
    if (!typing) {
        y += 5;
        result.lines.append({QString::fromLatin1(kLine2), 12, y});
        y += line2Height + 2;
        result.rows.append({HotHeader, -1, y});
        y += kRowHeight + 10;
    }
    if (history > 0) {
        result.lines.append({QString::fromLatin1(kLine1), 0, y});
        y += line1Height + 2 + 7;
        for (int j = 0; j < history; ++j)
            result.rows.append({History, j, y + kRowHeight * j});
        y += kRowHeight * history + 3;
        result.lines.append({QString::fromLatin1(kLine2), 12, y});
        y += line2Height + 2;
        result.rows.append({HistoryHeader, -1, y});
    }
    return result;
}
