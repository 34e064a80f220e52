// The top bar's two-button switch between browsing (tag 0) and the player (tag 1). The
// selected button is the disabled one: it shows the selected look and takes no click.
#pragma once

#include <QList>
#include <QWidget>

class BaseButton;
class TopSwitchViewDelegate;

class TopSwitchView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kHoverImage = "TopSwitchHov";
    static constexpr const char *kSelectedImage = "TopSwitchDis";

    explicit TopSwitchView(QWidget *parent = nullptr);

    // Adds a button with `tag` (in subview order) and styles it.
    BaseButton *addButton(const QString &title, qint64 tag);
    void awakeFromNib();

    void buttonAction(BaseButton *button);
    void switchByType(quint32 type);
    BaseButton *buttonByType(qint32 type) const;
    void switchByButton(BaseButton *button);
    // Subviews in drawing order (the selected one last).
    QList<BaseButton *> buttons() const;

    TopSwitchViewDelegate *topSwitchViewDelegate() const { return m_delegate; }
    void setTopSwitchViewDelegate(TopSwitchViewDelegate *delegate) { m_delegate = delegate; }

private:
    void style(BaseButton *button);
    TopSwitchViewDelegate *m_delegate = nullptr;
};
