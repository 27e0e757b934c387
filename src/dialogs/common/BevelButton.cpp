/*
 * Builds a styled push button and hands it back already placed; the parent owns it.
 */
#include "dialogs/common/BevelButton.h"

#include <QPushButton>

QPushButton* makeBevelButton(QWidget* parent, const QString& caption, QColor background,
                             const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    font.setPixelSize(12);
    button->setFont(font);
    // Keeps Enter in a dialog from pressing this button just because it has the focus.
    button->setAutoDefault(false);
    // name() writes the colour as #rrggbb, which the style sheet reads.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; "
                                         "border: 1px solid #707070; border-radius: 3px; }"
                                         "QPushButton:pressed { border-style: inset; }"
                                         "QPushButton:disabled { color: #808080; }")
                              .arg(background.name()));
    button->setGeometry(place);
    return button;
}
