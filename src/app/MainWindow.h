// The one window of the client: borderless, with rounded corners (a window mask, since
// there may be no compositor) and the application's own top bar as its title bar. It
// passes key events no view handled to its controller and toggles full screen with the
// full-screen notifications around the change.
//
// The keyboard focus belongs to the window itself unless a view took it (a click into a
// text field): when the focused view is hidden (a page switch), disabled or loses the
// focus, and when the window is activated again, the focus returns to the window, never
// to the first view that could take it. So keys reach the window's controller (the
// player's space key) and nothing types into the search box unasked.
#pragma once

#include "uikit/MainWindowAccess.h"

#include <QWidget>

class MainWindowController;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWillEnterFullScreen = MainWindowAccess::kWillEnterFullScreen;
    static constexpr const char *kDidEnterFullScreen = MainWindowAccess::kDidEnterFullScreen;
    static constexpr const char *kWillExitFullScreen = MainWindowAccess::kWillExitFullScreen;
    static constexpr const char *kDidExitFullScreen = MainWindowAccess::kDidExitFullScreen;
    static constexpr int kCornerRadius = 6;

    explicit MainWindow(MainWindowController *controller);

    // The view the window's content is placed in.
    QWidget *contentView() const { return m_contentView; }

    bool isInFullScreen() const { return m_fullScreen; }
    void toggleFullScreen();
    void miniaturize();
    bool isMiniaturized() const;
    // Shows, restores from the minimised state, raises and activates the window.
    void makeKeyAndOrderFront();

    // Gives the focus to `responder`; null gives it to the window itself.
    void makeFirstResponder(QWidget *responder, Qt::FocusReason reason = Qt::OtherFocusReason);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMask();

    MainWindowController *m_controller;
    QWidget *m_contentView;
    bool m_fullScreen = false;
};
