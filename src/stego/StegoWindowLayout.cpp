/*
 * Builds the controls that the hiding and the reading window have in common and reads typed text
 * back out of the message area. Each control becomes a child of the window and is registered in
 * the caller's anchors with a rectangle in design coordinates and the edges it holds to. The
 * callers then add their own buttons to the same anchors and pass on each resize, which is what
 * makes the controls follow the window.
 */
#include "stego/StegoWindowLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "app/AnchoredControls.h"

namespace {

// Rectangles given to the anchors are measured in this space: the password field ends at 92 + 494
// = 586, 12 pixels short of the buttons the windows place from 598.
constexpr QSize kDesignSize(750, 400);
constexpr int kFontPixels = 12;

// Starts from the control's own font, so the family stays; a size in pixels keeps the text in step
// with the pixel rectangles.
QFont designFont(const QWidget& control, bool bold) {
    QFont font = control.font();
    font.setPixelSize(kFontPixels);
    font.setBold(bold);
    return font;
}

QLabel* makeCaption(QWidget& window, const char* name, const QString& text,
                    Qt::Alignment alignment) {
    auto* label = new QLabel(text, &window);
    label->setObjectName(QLatin1String(name));
    label->setFont(designFont(*label, true));
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Left to itself, QLabel guesses from the text whether it is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #000000;"));
    return label;
}

}  // namespace

StegoFields buildStegoFields(QWidget& window, AnchoredControls& anchors, int captionTop,
                             int messageTop) {
    using Edge = AnchoredControls::Edge;
    window.resize(kDesignSize);
    window.setMinimumSize(64, 64);
    window.setMaximumSize(32000, 32000);
    anchors.setDesignSize(kDesignSize);

    StegoFields fields;
    fields.lblPassword =
        makeCaption(window, "lblPassword", QStringLiteral("Password:"), Qt::AlignRight);
    anchors.add(fields.lblPassword, {8, 20, 72, 20}, Edge::Left | Edge::Top);

    fields.txtPassword = new QLineEdit(&window);
    fields.txtPassword->setObjectName(QStringLiteral("txtPassword"));
    fields.txtPassword->setFont(designFont(*fields.txtPassword, false));
    fields.txtPassword->setEchoMode(QLineEdit::Password);
    fields.txtPassword->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: #FFFFFF; color: #000000; }"));
    // A one-line field and the caption above the area stretch sideways only:
    // grown in height too they would stand over the message area.
    anchors.add(fields.txtPassword, {92, 20, 494, 22}, Edge::Left | Edge::Top | Edge::Right);

    fields.lblMessage =
        makeCaption(window, "lblMessage", QStringLiteral("Message"), Qt::AlignHCenter);
    // The centre is 344 + 31 = 375, half the design width; held at both sides, the centred text
    // stays in the middle.
    anchors.add(fields.lblMessage, {344, captionTop, 62, 20}, Edge::Left | Edge::Top | Edge::Right);

    fields.txtMessage = new stego::MessageView(&window);
    fields.txtMessage->setObjectName(QStringLiteral("txtMessage"));
    fields.txtMessage->setFont(designFont(*fields.txtMessage, false));
    // Tab moves on to the next control instead of typing a tab character.
    fields.txtMessage->setTabChangesFocus(true);
    fields.txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fields.txtMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fields.txtMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    fields.txtMessage->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background-color: #FFFFFF; color: #000000; }"));
    // With the reading window's messageTop of 102 the height is 400 - 20 - 102 = 278; with the
    // hiding window's 91 it is 289.
    anchors.add(fields.txtMessage, {20, messageTop, 710, kDesignSize.height() - 20 - messageTop},
                Edge::Left | Edge::Top | Edge::Right | Edge::Bottom);
    return fields;
}

QString messageText(const QPlainTextEdit& area) {
    // toPlainText would turn no-break spaces into ordinary ones. The raw text keeps them but
    // separates paragraphs with U+2029, which does not fit the hidden format's one byte a
    // character, hence the replacements.
    QString text = area.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}
