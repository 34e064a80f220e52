/*
 * Focuses a field in a visible window and selects part of its text, with the range cut to fit.
 */
#include "uikit/TextFieldSelection.h"

#include <QLineEdit>

#include <algorithm>

void TextFieldSelection::selectTextRange(QLineEdit *field, int location, int length) {
    if (!field || !field->window()->isVisible())
        return;
    field->setFocus(Qt::OtherFocusReason);
    const int size = int(field->text().size());
    const int start = std::clamp(location, 0, size);
    // In a text of 5 characters, location 3 and length 10 select 2.
    const int count = std::clamp(length, 0, size - start);
    field->setSelection(start, count);
}
