/*
 * Shows one fixed, centred grey message; the constructor builds and places the label, and
 * awakeFromNib then gives it its font and colour, so both must run before the view looks right.
 */
#include "search/LibNoResultView.h"

#include "uikit/DesignGeometry.h"
#include "uikit/NibFactory.h"

#include <QLabel>

namespace {
constexpr QSizeF kSize(640, 80);
const QRectF kTextFrame(0, 20, 640, 40);
} // namespace

LibNoResultView *LibNoResultView::loadFromNib() {
    // The static initializer registers the class once, on the first call and before the load
    // below; the comma expression only supplies a value to store.
    static const bool registered = (NibFactory::registerClass<LibNoResultView>(), true);
    Q_UNUSED(registered);
    return NibFactory::load<LibNoResultView>();
}

LibNoResultView::LibNoResultView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LibNoResultView"));
    resize(kSize.toSize());
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setText(QString::fromUtf8(kMessage));
    DesignGeometry::setFrame(m_text, kTextFrame);
}

void LibNoResultView::awakeFromNib() {
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font;
    font.setPixelSize(kFontPixels);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    m_text->setPalette(palette);
}
