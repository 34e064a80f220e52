/*
 * Shows a spinner beside a grey text and hands start, stop and colour calls on to the two. Both
 * are children of this widget, which deletes them with itself. Positions are worked out only in
 * resizeEvent, from the text and font of that moment, so a change made through text() moves
 * nothing until the next resize.
 */
#include "uikit/LoadingMore.h"

#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/VyrotvMacMethod.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
// The comma expression calls registerClass and then yields true; the constant exists only to make
// that call run during static initialisation.
[[maybe_unused]] const bool loadingMoreRegistered =
    (NibFactory::registerClass<LoadingMore>(), true);
constexpr int kSpinnerSide = 16;
constexpr int kGap = 6;
} // namespace

LoadingMore::LoadingMore(QWidget *parent)
    : QWidget(parent), m_text(new QLabel(this)),
      m_progressIndicator(new DVOSpinningProgressIndicator(this)) {
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(QString::fromUtf8(kLoadingText));
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, QColor(153, 153, 153));
    m_text->setPalette(p);
    QFont f = m_text->font();
    // A pixel size keeps the text at one height whatever the screen's dots per inch.
    f.setPixelSize(12);
    m_text->setFont(f);
    resize(200, 30);
}

LoadingMore *LoadingMore::loadFromNib() {
    return VyrotvMacMethod::loadFromNib<LoadingMore>();
}

void LoadingMore::startAnimation() {
    m_progressIndicator->startAnimation();
}

void LoadingMore::stopAnimation() {
    m_progressIndicator->stopAnimation();
}

void LoadingMore::setIndicatorForeground(const QColor &color) {
    m_progressIndicator->setColor(color);
}

void LoadingMore::setIndicatorBackground(const QColor &color) {
    m_progressIndicator->setBackgroundColor(color);
}

void LoadingMore::setTextColor(const QColor &color) {
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, color);
    m_text->setPalette(p);
}

void LoadingMore::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Spinner and text side by side, centred as a pair.
    const int textWidth = m_text->fontMetrics().horizontalAdvance(m_text->text());
    // With a width of 200 and a text 62 wide, the pair takes 84, so the spinner starts at 58 and
    // the text at 80.
    const int total = kSpinnerSide + kGap + textWidth;
    const int x = (width() - total) / 2;
    m_progressIndicator->setGeometry(x, (height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide);
    // The two extra pixels of label width are left out of the centring.
    m_text->setGeometry(x + kSpinnerSide + kGap, 0, textWidth + 2, height());
}
