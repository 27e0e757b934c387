/*
 * Places controls for a window size by comparing it with the design size and applying each
 * control's edge locks. fitRowToContent changes the stored design rectangles only, so its effect
 * shows at the next relayout.
 */
#include "app/AnchoredControls.h"

#include <algorithm>
#include <stdexcept>

void AnchoredControls::add(QWidget* control, QRect designRect, int locks) {
    entries_.push_back({control, designRect, locks});
    control->setGeometry(designRect);
}

QRect AnchoredControls::placement(QRect d, int locks, QSize size) const {
    const int dw = size.width() - design_.width();
    const int dh = size.height() - design_.height();
    int left = d.left(), top = d.top(), width = d.width(), height = d.height();
    // Locked on both sides, a control stretches by the difference; locked only on the far side, it
    // moves; otherwise it stays put.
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
    // A window far below the design size would give negative sizes: 560 wide with dw -787 gives
    // -227, held at 0.
    return QRect(left, top, qMax(0, width), qMax(0, height));
}

void AnchoredControls::relayout(QSize size) const {
    for (const auto& e : entries_) e.control->setGeometry(placement(e.design, e.locks, size));
}

AnchoredControls::Entry& AnchoredControls::entryOf(const QWidget* control) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [control](const Entry& e) { return e.control == control; });
    if (found == entries_.end()) throw std::logic_error("The control was not added.");
    return *found;
}

void AnchoredControls::fitRowToContent(const std::vector<QWidget*>& leftToRight,
                                       QWidget* stretching,
                                       const std::vector<QWidget*>& rightToLeft) {
    int pushedRight = 0;  // how far the previous control's right edge moved right
    for (QWidget* control : leftToRight) {
        QRect& d = entryOf(control).design;
        const int designRight = d.right();
        d.translate(pushedRight, 0);
        // Controls widen to their size hint but never shrink. One grown from 100 to 130 pushes the
        // next 30 to the right.
        d.setWidth(std::max(d.width(), control->sizeHint().width()));
        pushedRight = d.right() - designRight;
    }
    int pushedLeft = 0;  // how far the previous control's left edge moved left
    for (QWidget* control : rightToLeft) {
        QRect& d = entryOf(control).design;
        const int designLeft = d.left();
        d.translate(-pushedLeft, 0);
        // right() is the last pixel inside, hence the + 1. With left 746, width 85 and a hint of
        // 100, the left edge becomes 731 and the next control moves 15 left.
        d.setLeft(std::min(d.left(), d.right() + 1 - control->sizeHint().width()));
        pushedLeft = designLeft - d.left();
    }
    // The stretching control gives up the room both sides gained, 45 in these examples.
    if (stretching) {
        QRect& d = entryOf(stretching).design;
        d.setLeft(d.left() + pushedRight);
        d.setRight(d.right() - pushedLeft);
    }
}
