// The one-line text field of both search boxes: borderless, placeholder "搜索", text
// truncated at the end; gaining the focus with text in it selects the whole text a moment
// later, and it can be emptied while its editor stays active.
#pragma once

#include <QLineEdit>

#include <functional>

class SearchViewTextField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr const char *kPlaceholder = "搜索";
    // How long after gaining the focus a filled field selects its text.
    static constexpr int kSelectDelayMs = 200;

    explicit SearchViewTextField(QWidget *parent = nullptr);

    // Enabled and editable exactly when `valid`.
    void setValid(bool valid);
    void clearWords();
    bool haveWords() const { return !text().isEmpty(); }

    // Stored for the boxes that set them; the field itself never calls them.
    std::function<void()> enterblock() const { return m_enterblock; }
    void setEnterblock(std::function<void()> block) { m_enterblock = std::move(block); }
    std::function<void()> clickblock() const { return m_clickblock; }
    void setClickblock(std::function<void()> block) { m_clickblock = std::move(block); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_enterblock;
    std::function<void()> m_clickblock;
};
