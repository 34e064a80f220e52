// Where the search drop-down puts its rows and separator lines, as a pure function of what it
// shows. Coordinates are the panel's own, y growing upward from its bottom edge (the first
// word is the lowest row); the panel converts them once when it places its views.
#pragma once

#include <QList>
#include <QString>

struct SearchFlexPanelLayout {
    enum RowType { Word = 0, History = 1, HistoryHeader = 2, HotHeader = 3 };
    static constexpr double kRowHeight = 23;
    static constexpr int kMaxRows = 8;
    static constexpr double kHotHeightRatio = 0.85;
    static constexpr double kAutoCompleteHeightRatio = 0.68;
    static constexpr const char *kLine1 = "SearchLine1.png";
    static constexpr const char *kLine2 = "SearchLine2.png";

    struct Row {
        int type = Word;
        int index = 0; // into the words or the history; -1 for a header
        double y = 0;
        bool operator==(const Row &) const = default;
    };
    struct Line {
        QString image;
        double x = 0;
        double y = 0; // the image view is as high as the image plus 2
        bool operator==(const Line &) const = default;
    };

    // Nothing to show: the drop-down closes instead.
    bool close = false;
    double height = 0;
    // With a history the background keeps its image's size; without one it takes the
    // panel's size.
    bool backgroundFillsPanel = false;
    QList<Row> rows;
    QList<Line> lines;

    static SearchFlexPanelLayout layout(int words, int history, bool typing, double fullHeight,
                                        double line1Height, double line2Height);
};
