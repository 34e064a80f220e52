#include "account/UpdateVersionTextLayout.h"

#include <algorithm>

UpdateVersionTextLayout::Layout UpdateVersionTextLayout::forLines(Panel panel, int lines) {
    if (lines <= 0)
        return {30, std::nullopt, true, false};
    // The rows of the table; longer lists keep the three-line row and scroll.
    static constexpr int kNoticeTop[kRows] = {30, 20, 10};
    static constexpr int kForceTop[kRows] = {36, 24, 12};
    const int row = std::min(lines, kRows);
    const int top = (panel == Panel::Notice ? kNoticeTop : kForceTop)[row - 1];
    return {top, row * kLineHeight, false, lines > kRows};
}
