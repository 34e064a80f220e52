// Controls the account screens build alike: fonts sized in pixels and text buttons whose
// title changes colour under the pointer.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class BaseButton;
class QWidget;

class AccountControls {
public:
    static QFont pixelFont(const QFont &base, int pixels);
    // A text button named `name` with `title` in `color`, `hoverColor` under the pointer.
    static BaseButton *textButton(QWidget *parent, const QString &name, const QString &title,
                                  const QColor &color, const QColor &hoverColor, int pixels);
};
