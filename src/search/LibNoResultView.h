// What a catalogue grid shows in place of its table when a filtered or ordered query
// has no result: one large grey message.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class LibNoResultView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kMessage = "没有找到符合条件的视频，换个条件试试吧";
    static constexpr int kFontPixels = 30;

    // The view as its nib lays it out, woken.
    static LibNoResultView *loadFromNib();
    LibNoResultView(QWidget *parent = nullptr);
    void awakeFromNib();

    QLabel *text() const { return m_text; }
    void setText(QLabel *text) { m_text = text; }

private:
    QPointer<QLabel> m_text;
};
