// One text button of a catalogue filter row: a rounded field with the value's name.
// The chosen button is orange with white text; the others are clear with grey text and
// turn grey under the pointer. A press asks the row whether the choice may change.
#pragma once

#include "search/LibFilterLayout.h"

#include "uikit/WeakDelegate.h"

#include <QColor>
#include <QWidget>

class QLabel;
class LibViewConditionFilterButton;

class LibViewConditionFilterButtonDelegate {
public:
    virtual ~LibViewConditionFilterButtonDelegate() = default;
    // True when the button at `index` becomes the chosen one.
    virtual bool clearOtherButtonChoosed(qint32 index) = 0;
};

class LibViewConditionFilterButton : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 19;
    // The text is measured as one line of this height.
    static constexpr qreal kTextLineHeight = 12;
    static constexpr qreal kHorizontalPadding = 12;
    static constexpr qreal kCornerRadius = 4;
    static QColor orange() { return QColor::fromRgbF(0.9725f, 0.5569f, 0.1059f); }
    static QColor valueGrey() { return QColor::fromRgbF(0.2667f, 0.2667f, 0.2667f); }
    static QColor hoverGrey() { return QColor::fromRgbF(0.6667f, 0.6667f, 0.6667f); }

    // Sized to the text measured with `measure` (text width + 12, 19 high).
    LibViewConditionFilterButton(const QString &text, const QColor &buttonColor,
                                 const QColor &textColor, QWidget *parent = nullptr,
                                 const LibFilterLayout::Measure &measure = {});
    ~LibViewConditionFilterButton() override;

    // The width the text asked for (text width + 12), before rounding to pixels.
    qreal frameWidth() const { return m_frameWidth; }

    void setButtonColor(const QColor &color);
    QColor buttonColor() const { return m_buttonColor; }
    void setTextColor(const QColor &color);
    QColor textColor() const;
    QString text() const;

    bool isChoose() const { return m_isChoose; }
    // Chosen: orange with white text; not chosen: clear with grey text.
    void setIsChoose(bool choose);
    qint32 buttonIndex() const { return m_buttonIndex; }
    void setButtonIndex(qint32 index) { m_buttonIndex = index; }
    LibViewConditionFilterButtonDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LibViewConditionFilterButtonDelegate *delegate) { m_delegate = delegate; }

    void mouseDown();
    void mouseEntered();
    void mouseExited();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_btnText = nullptr;
    QColor m_buttonColor;
    qreal m_frameWidth = 0;
    bool m_isChoose = false;
    qint32 m_buttonIndex = 0;
    WeakDelegate<LibViewConditionFilterButtonDelegate> m_delegate;
};
