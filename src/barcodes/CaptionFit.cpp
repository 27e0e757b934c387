/*
 * Measures each caption in its control's own font, shrinks it a pixel at a time until it fits or
 * is down to 8, then caps the group at the smallest size reached.
 */
#include "barcodes/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace {

int captionRoom(const QAbstractButton& button) {
    if (!qobject_cast<const QCheckBox*>(&button)) return button.width() - 8;
    const QStyle* style = button.style();
    return button.width() - style->pixelMetric(QStyle::PM_IndicatorWidth) -
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) - 2;
}

int fittingPixelSize(const QAbstractButton& button) {
    QFont font = button.font();
    // A font set in points reports a pixel size of -1, so shrinking starts from its line height.
    if (font.pixelSize() <= 0) font.setPixelSize(QFontMetrics(font).height());
    const int room = captionRoom(button);
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(button.text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font.pixelSize();
}

}  // namespace

void fitCaptionFonts(std::initializer_list<QAbstractButton*> group) {
    int size = 1000;
    for (QAbstractButton* button : group) size = std::min(size, fittingPixelSize(*button));
    for (QAbstractButton* button : group) {
        QFont font = button->font();
        // Pixel-sized fonts already this small stay; one set in points is converted.
        if (font.pixelSize() > 0 && font.pixelSize() <= size) continue;
        font.setPixelSize(size);
        button->setFont(font);
    }
}
