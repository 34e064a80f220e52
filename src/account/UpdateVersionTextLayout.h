// Where the update panels put their text block for a number of detail lines: its top
// and height inside the panel's text area, whether the headline stands in the text
// block (no lines) and whether the block scrolls (more lines than the table has rows).
#pragma once

#include <optional>

class UpdateVersionTextLayout {
public:
    enum class Panel { Notice, Force };
    struct Layout {
        int top = 0;
        // None: the height the panel was built with stays.
        std::optional<int> height;
        bool headlineAsNotice = false;
        bool scrolls = false;
        friend bool operator==(const Layout &, const Layout &) = default;
    };

    static constexpr int kLineHeight = 18;
    static constexpr int kRows = 3;

    static Layout forLines(Panel panel, int lines);
};
