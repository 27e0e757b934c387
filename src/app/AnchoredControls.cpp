#include "app/AnchoredControls.h"

void AnchoredControls::add(QWidget* control, QRect designRect, int locks) {
    entries_.push_back({control, designRect, locks});
    control->setGeometry(designRect);
}

QRect AnchoredControls::placement(QRect d, int locks, QSize size) const {
    const int dw = size.width() - design_.width();
    const int dh = size.height() - design_.height();
    int left = d.left(), top = d.top(), width = d.width(), height = d.height();
    if ((locks & Left) && (locks & Right)) {
        width += dw;
    } else if (locks & Right) {
        left += dw;
    }
    if ((locks & Top) && (locks & Bottom)) {
        height += dh;
    } else if (locks & Bottom) {
        top += dh;
    }
    return QRect(left, top, qMax(0, width), qMax(0, height));
}

void AnchoredControls::relayout(QSize size) const {
    for (const auto& e : entries_) e.control->setGeometry(placement(e.design, e.locks, size));
}
