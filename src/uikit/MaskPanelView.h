// The coloured, translucent panel a picture shows under the pointer: an icon in the
// middle and an optional close button in the top-right corner.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class BaseButton;
class MaskPanelView;

class MaskPanelViewDelegate {
public:
    virtual ~MaskPanelViewDelegate() = default;
    virtual void closeAction(MaskPanelView *) {}
};

class MaskPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kCloseImageName = "MaskPanelClose";
    static constexpr const char *kCloseHoverImageName = "MaskPanelCloseHov";

    explicit MaskPanelView(QWidget *parent = nullptr);

    static MaskPanelView *loadFromNib();
    void awakeFromNib();

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    // No image clears the icon and gives it no size.
    void setIconWithImage(const QPixmap &image);
    void setCloseHidden(bool hidden);

    QLabel *icon() const { return m_icon; }
    BaseButton *close() const { return m_close; }
    QSize iconSize() const { return m_iconSize; }

    void setDelegate(MaskPanelViewDelegate *delegate) { m_delegate = delegate; }
    MaskPanelViewDelegate *delegate() const { return m_delegate; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();
    void closeClicked();

    QLabel *m_icon;
    BaseButton *m_close;
    QSize m_iconSize;
    QColor m_background = Qt::transparent;
    MaskPanelViewDelegate *m_delegate = nullptr;
};
