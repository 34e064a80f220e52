// What a hover button draws in each of its states: the normal image and title, the
// alternate ones for the pressed state, and the hover and disable looks. The choice is
// a pure function of the state, so it is the same whether drawn or asked.
#pragma once

#include "uikit/AttributedString.h"

#include <QPixmap>

class BaseButtonCell {
public:
    // The button's own image and titles (the platform cell's part).
    QPixmap image;
    QPixmap alternateImage;
    AttributedString attributedTitle;
    AttributedString attributedAlternateTitle;

    bool hover() const { return m_hover; }
    void setHover(bool hover) { m_hover = hover; }
    const QPixmap &disableImage() const { return m_disableImage; }
    void setDisableImage(const QPixmap &image) { m_disableImage = image; }
    const AttributedString &disableTitle() const { return m_disableTitle; }
    void setDisableTitle(const AttributedString &title) { m_disableTitle = title; }
    const QPixmap &hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QPixmap &image) { m_hoverImage = image; }
    const AttributedString &hoverTitle() const { return m_hoverTitle; }
    void setHoverTitle(const AttributedString &title) { m_hoverTitle = title; }

    // Each later rule overrides the earlier: hover takes the hover image even when none
    // is set; pressed takes the alternate image, else the hover image, else the normal
    // one; disabled takes the disable image even when none is set.
    QPixmap imageToDraw(bool highlighted, bool enabled) const;
    // As for images, but a title counts only with at least one character, and a missing
    // hover or disable title falls back to the title chosen before.
    AttributedString titleToDraw(bool highlighted, bool enabled) const;

private:
    bool m_hover = false;
    QPixmap m_disableImage;
    AttributedString m_disableTitle;
    QPixmap m_hoverImage;
    AttributedString m_hoverTitle;
};
