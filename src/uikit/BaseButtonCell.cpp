/*
 * Picks a button's image and title by letting each rule overwrite a local choice in turn: hover,
 * then pressed, then disabled.
 */
#include "uikit/BaseButtonCell.h"

QPixmap BaseButtonCell::imageToDraw(bool highlighted, bool enabled) const {
    QPixmap chosen = image;
    if (m_hover)
        chosen = m_hoverImage;
    // The pressed rule starts afresh: with neither an alternate nor a hover image, a hovered
    // button gets back the normal image that the hover step had just replaced with a null one.
    if (highlighted) {
        if (!alternateImage.isNull())
            chosen = alternateImage;
        else if (!m_hoverImage.isNull())
            chosen = m_hoverImage;
        else
            chosen = image;
    }
    if (!enabled)
        chosen = m_disableImage;
    return chosen;
}

AttributedString BaseButtonCell::titleToDraw(bool highlighted, bool enabled) const {
    AttributedString chosen = attributedTitle;
    if (m_hover && !m_hoverTitle.isEmpty())
        chosen = m_hoverTitle;
    if (highlighted) {
        if (!attributedAlternateTitle.isEmpty())
            chosen = attributedAlternateTitle;
        else if (!m_hoverTitle.isEmpty())
            chosen = m_hoverTitle;
        else if (!attributedTitle.isEmpty())
            chosen = attributedTitle;
    }
    if (!enabled && !m_disableTitle.isEmpty())
        chosen = m_disableTitle;
    return chosen;
}
