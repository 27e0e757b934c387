#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

// Places controls by design rectangles measured in a content area of a design
// size, each locked to chosen edges: a control keeps its distance to every edge
// it is locked to, so locked left+right it stretches, locked right only it moves.
class AnchoredControls {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    explicit AnchoredControls(QSize designSize = {}) : design_(designSize) {}
    void setDesignSize(QSize size) { design_ = size; }

    // Adds a control at its design rectangle with the given locks (Edge flags).
    void add(QWidget* control, QRect designRect, int locks);

    // Widens controls of one row whose content (text in the font in use) needs
    // more than their design width. Design rectangles stay the minimum. Controls
    // locked left (`leftToRight`, from the row's left end) grow rightwards, those
    // locked right (`rightToLeft`, from the row's right end) leftwards; each
    // pushes its neighbours along, keeping the design gaps, and the stretching
    // control between them gives up the room.
    void fitRowToContent(const std::vector<QWidget*>& leftToRight, QWidget* stretching,
                         const std::vector<QWidget*>& rightToLeft);

    // Re-places every control for a content area of `size`.
    void relayout(QSize size) const;

    // Where the control stands for a content area of `size`.
    QRect placement(QRect designRect, int locks, QSize size) const;

private:
    struct Entry {
        QWidget* control;
        QRect design;
        int locks;
    };
    Entry& entryOf(const QWidget* control);

    QSize design_;
    std::vector<Entry> entries_;
};
