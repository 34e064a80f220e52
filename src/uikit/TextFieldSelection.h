// Starts editing a line edit with a range of its text selected, as the search box and
// the login window do after filling a field.
#pragma once

class QLineEdit;

class TextFieldSelection {
public:
    // Gives the field the focus and selects `length` characters from `location`
    // (clamped to the text). A field outside any shown window is left alone.
    static void selectTextRange(QLineEdit *field, int location, int length);
};
