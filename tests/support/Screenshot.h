// Saves what a widget draws as a PNG under the build folder
// ($VYRO_TEST_BINARY_DIR/screenshots/<name>.png) so a reviewer can look at screens
// that tests built, on the offscreen platform as under Xvfb.
#pragma once

#include <QString>

class QWidget;

class Screenshot {
public:
    // The path written, or empty when the picture could not be saved.
    static QString save(QWidget *widget, const QString &name);
    static QString folder();
};
