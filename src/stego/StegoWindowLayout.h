#pragma once

#include "stego/MessageDisplay.h"

class AnchoredControls;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

// What the hiding and the reading window share: a resizable 750 x 400 window
// with a masked password row at the top and a plain-text message area below
// its caption, stretching with the window.
struct StegoFields {
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblMessage = nullptr;
    stego::MessageView* txtMessage = nullptr;
};

// Sizes `window` to the design and builds the fields into it and `anchors`:
// the message caption at `captionTop`, the area from `messageTop` down to 20
// pixels above the bottom edge.
StegoFields buildStegoFields(QWidget& window, AnchoredControls& anchors, int captionTop,
                             int messageTop);

// The area's text exactly as held: line and paragraph breaks as "\n", every
// other character (a no-break space too) as it is.
QString messageText(const QPlainTextEdit& area);
