/*
 * Offers a fixed set of row buttons that are refilled for each list rather than created anew. The
 * constructor makes them, awakeFromNib collects them, and setContent matches list entries to them
 * by position. That position is stored on the button, and buttonAction uses it to find the entry
 * to hand to the delegate. awakeFromNib has to run before setContent, since without collected rows
 * there is nothing to title.
 */
#include "player/PlayerDefinitionView.h"

#include "player/VideoSource.h"
#include "uikit/BaseButton.h"
#include "uikit/VyrotvMacMethod.h"

#include <QPainter>

namespace {
// Runs the registration during static initialisation; the comma expression supplies the value that
// the constant needs.
[[maybe_unused]] const bool playerDefinitionViewRegistered =
    (NibFactory::registerClass<PlayerDefinitionView>(), true);
constexpr const char *kTagProperty = "definitionRow";
} // namespace

PlayerDefinitionView::PlayerDefinitionView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerDefinitionView"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, heightForCount(kRowCount));
    QFont rowFont = font();
    rowFont.setPixelSize(12);
    // Rows from the top, each but the last followed by its separator.
    for (int i = 0; i < kRowCount; ++i) {
        // Each row starts 29 pixels below the one before. Row 2 starts at y = 58, its separator at
        // 86 and row 3 at 87; the six rows end at 173.
        const int y = i * (kRowHeight + kSeparatorHeight);
        auto *button = new BaseButton(this);
        button->setObjectName(QStringLiteral("definitionRow%1").arg(i));
        button->setFont(rowFont);
        button->setGeometry(0, y, kWidth, kRowHeight);
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
        if (i + 1 < kRowCount) {
            auto *separator = new QWidget(this);
            separator->setObjectName(QStringLiteral("definitionSeparator%1").arg(i));
            separator->setGeometry(0, y + kRowHeight, kWidth, kSeparatorHeight);
        }
    }
}

PlayerDefinitionView *PlayerDefinitionView::loadFromNib() {
    return VyrotvMacMethod::loadFromNib<PlayerDefinitionView>();
}

void PlayerDefinitionView::awakeFromNib() {
    // Starting from an empty list keeps a second call from adding the same rows twice.
    m_itemArr.clear();
    // Qt lists children in creation order as long as none is raised or lowered, so item i is row i
    // from the top. A child widget that is not a BaseButton is taken for a separator and coloured
    // as one.
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view)
            continue;
        if (auto *button = qobject_cast<BaseButton *>(view))
            m_itemArr.append(button);
        else
            VyrotvMacMethod::setBackgroundColor(view, QColor(255, 255, 255, 26));
    }
}

int PlayerDefinitionView::heightForCount(qsizetype count) {
    // Without this case a count of 0 would give a height of -1. Three rows give 28 * 3 + 2 = 86.
    if (count <= 0)
        return 0;
    return int(kRowHeight * count + kSeparatorHeight * (count - 1));
}

void PlayerDefinitionView::setContent(const QList<std::shared_ptr<VideoSource>> &list,
                                      const QString &defaultItem) {
    // The whole list is kept, because buttonAction looks up the stored position in it.
    m_definetionList = list;
    const qsizetype rows = std::min(list.size(), m_itemArr.size());
    for (qsizetype i = 0; i < rows; ++i) {
        BaseButton *button = m_itemArr.at(i);
        const std::shared_ptr<VideoSource> &entry = list.at(i);
        if (!button)
            continue;
        const QString name = entry ? entry->name() : QString();
        const QFont font = button->font();
        button->setAttributedTitle(
            VyrotvMacMethod::attributedStringByTitle(name, kTitleColor, font));
        button->cell()->setHoverTitle(
            VyrotvMacMethod::attributedStringByTitle(name, kHoverTitleColor, font));
        button->cell()->setDisableTitle(
            VyrotvMacMethod::attributedStringByTitle(name, Qt::white, font));
        button->setProperty(kTagProperty, int(i));
        // Sets the state both ways, so a row disabled by an earlier list becomes usable again. The
        // comparison is case-sensitive, and entries sharing the current name are all disabled.
        button->setEnabled(name.compare(defaultItem) != 0);
    }
    // With fewer entries than rows the shorter popup clips the rest: for three entries the height
    // is 86, and both the separator at 86 and the row at 87 fall outside.
    resize(width(), heightForCount(list.size()));
}

void PlayerDefinitionView::buttonAction(BaseButton *button) {
    if (!button || button->clickCount() > 1)
        return;
    // Rows the content did not fill carry no entry.
    const QVariant tag = button->property(kTagProperty);
    if (!tag.isValid())
        return;
    const int index = tag.toInt();
    // A row filled by an earlier, longer list keeps its old position, so the position is checked
    // against the current list before use.
    if (index < 0 || index >= m_definetionList.size())
        return;
    if (auto *d = m_delegate.get())
        d->playerDefinitionView(this, m_definetionList.at(index));
}

// Paints the popup's entire background. There is no pen, as an outline would be centred on the
// widget's edge and half cut off.
void PlayerDefinitionView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 102));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
