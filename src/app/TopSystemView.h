// The window's close, minimise and (always disabled) maximise buttons at the right end
// of the top bar. The pointer entering the strip shows both hover images at once.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "app/ImageButton.h"
#include "uikit/BaseButton.h"

class TopSystemView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kCloseNor = "CloseButtonNor";
    static constexpr const char *kCloseHov = "CloseButtonHov";
    static constexpr const char *kMinNor = "MinButtonNor";
    static constexpr const char *kMinHov = "MinButtonHov";
    static constexpr const char *kMaxDisabled = "CommonButtonDis";

    explicit TopSystemView(QWidget *parent = nullptr);
    ~TopSystemView() override;

    void mouseEntered();
    void mouseExited();
    // Closes the window (the application keeps running).
    void closeButtonAction();
    void minButtonAction();

    ImageButton *closeButton() const { return m_closeButton; }
    ImageButton *minButton() const { return m_minButton; }
    BaseButton *maxButton() const { return m_maxButton; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_closeNorImage, m_closeHovImage, m_minNorImage, m_minHovImage;
    QPointer<ImageButton> m_closeButton;
    QPointer<ImageButton> m_minButton;
    QPointer<BaseButton> m_maxButton;
};
