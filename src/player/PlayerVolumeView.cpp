/*
 * Draws a rounded dark panel and links its slider to the system's output volume. The constructor
 * builds and places the slider, awakeFromNib gives it images, delegate and starting value, and
 * sliderFinished writes the chosen value back.
 */
#include "player/PlayerVolumeView.h"

#include "platform/SystemVolume.h"
#include "player/KWBSlider.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

#include <QPainter>

namespace {
// Registers the class during static initialisation, before loadFromNib can ask for it; the comma
// expression only supplies a value for the constant.
[[maybe_unused]] const bool playerVolumeViewRegistered =
    (NibFactory::registerClass<PlayerVolumeView>(), true);
constexpr QSize kSize(36, 120);
// Centred in kSize: 12 + 12 + 12 is the width of 36, and 12 + 96 + 12 the height of 120.
constexpr QRect kSliderFrame(12, 12, 12, 96);
} // namespace

PlayerVolumeView::PlayerVolumeView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerVolumeView"));
    // Keeps the area outside the rounded corners see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kSize);
    auto *slider = new KWBSlider(this);
    slider->setObjectName(QStringLiteral("volumeSlider"));
    slider->setGeometry(kSliderFrame);
    slider->setVertical(true);
    slider->setMinValue(0);
    slider->setMaxValue(1);
    m_slider = slider;
}

PlayerVolumeView *PlayerVolumeView::loadFromNib() {
    return VyrotvMacMethod::loadFromNib<PlayerVolumeView>();
}

void PlayerVolumeView::awakeFromNib() {
    // The slider is a guarded pointer that setSlider can also replace, so it may be null here.
    if (!m_slider)
        return;
    ImageRegistry &images = ImageRegistry::shared();
    m_slider->setKnobImage(images.imageNamed(QStringLiteral("VolumeKnob")));
    m_slider->setBarFillImage(images.imageNamed(QStringLiteral("VolumeBarFillAfterKnob")));
    m_slider->setBarFillBeforeKnobImage(
        images.imageNamed(QStringLiteral("VolumeBarFillBeforeKnob")));
    m_slider->setBarLeftAgeImage(images.imageNamed(QStringLiteral("VolumeBarFillBeforeKnob")));
    m_slider->setBarRightAgeImage(images.imageNamed(QStringLiteral("VolumeBarFillAfterKnob")));
    m_slider->setDelegate(this);
    m_slider->setDoubleValue(SystemVolume::outputVolume());
}

void PlayerVolumeView::sliderFinished(KWBSlider *slider) {
    if (slider)
        SystemVolume::setOutputVolume(float(slider->doubleValue()));
}

void PlayerVolumeView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Black at 102 of 255, which is 40 percent opaque.
    painter.setBrush(QColor(0, 0, 0, 102));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
