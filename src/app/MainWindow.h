// The one window of the client: borderless, with rounded corners (a window mask, since there
// may be no compositor) and the application's own top bar as its title bar. Key events no
// view handled go to its controller.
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
    // With the full-screen notifications around the change.
    void toggleFullScreen();
    void miniaturize();
    bool isMiniaturized() const;
    // Shows, restores from the minimised state, raises and activates the window.
    void makeKeyAndOrderFront();

    // Gives the focus to `responder`; null gives it to the window itself. The window holds the
    // focus unless a view took it: when that view is hidden, disabled or loses it, or the window
    // is activated again, the focus comes back to the window, never to another view, so keys
    // reach the controller and nothing types into the search box unasked.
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
