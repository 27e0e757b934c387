#pragma once

#include <QPlainTextEdit>
#include <QString>

// How a read message is shown in a text area and taken back from it, byte for
// byte. A text area lays out each paragraph whole, and one paragraph of a
// million characters takes it a minute; and it turns a carriage return, alone
// or before a line feed, into a plain line break. So the message is shown as:
//   - a line feed as a paragraph break;
//   - a carriage return as the visible sign U+21B5, a lone one followed by a
//     soft break so the line still ends there;
//   - a line longer than kLongestParagraph cut by soft breaks (an invisible
//     U+2060 before a paragraph break), so no paragraph is ever long.
// Taken back, the signs become carriage returns again, soft breaks nothing and
// every other break a line feed: the user's own edits count. A copy of part of
// the area, however made, is taken back the same way.
namespace stego {

constexpr int kLongestParagraph = 2000;

// The text the area shows for `message`, and the message back from that text
// (paragraph breaks as U+2029, as the area holds them).
QString displayText(const QString& message);
QString messageOf(const QString& shown);

// The message area of the hiding and the reading window. Once it has shown a
// read message, a copied selection (Ctrl+C, the context menu, a drag, the
// selection clipboard) holds the message's own characters for the part
// selected, and text pasted or dropped into it is shown as a message is, so a
// copy pasted back changes nothing. Until then it is a plain text area: the
// hiding window's text is the user's, as typed.
class MessageView : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    friend void showMessage(MessageView& area, const QString& message);
    bool showsReadMessage_ = false;
};

// Shows `message` in `area`, replacing what it held.
void showMessage(MessageView& area, const QString& message);
// The message `area` holds now, the user's edits included.
QString shownMessage(const QPlainTextEdit& area);

}  // namespace stego
